() => {
  const Store = window.Store;
  const WWebJS = {};

  // A participant or contact on the "lid" server counts as its phone-number id when known.
  const phoneNumberId = (wid) => {
    if (wid?.server !== 'lid') return wid;
    const contact = Store.Contact.get(wid._serialized);
    return contact?.phoneNumber ?? wid;
  };

  WWebJS.getMeUser = () => {
    for (const name of ['getMeUser', 'getMaybeMeUser', 'getMaybeMePnUser']) {
      if (typeof Store.User[name] !== 'function') continue;
      try {
        const me = Store.User[name]();
        if (me) return me;
      } catch (ignored) {
        // The next getter may know.
      }
    }
    throw new Error('No me user found');
  };

  WWebJS.getChat = async (chatId, { getAsModel = true } = {}) => {
    let chat;
    if (String(chatId).split('@')[1]?.endsWith('newsletter')) {
      try {
        chat = Store.NewsletterCollection.get(chatId);
      } catch (ignored) {
        chat = undefined;
      }
      if (!chat) return undefined;
    } else {
      const wid = Store.WidFactory.createWid(chatId);
      chat = Store.Chat.get(wid) ?? (await Store.Chat.find(wid));
    }
    return getAsModel && chat ? WWebJS.getChatModel(chat, { isChannel: !!chat.isNewsletter }) : chat;
  };

  WWebJS.getChats = async () => {
    const chats = Store.Chat.getModelsArray();
    return Promise.all(chats.map((chat) => WWebJS.getChatModel(chat)));
  };

  WWebJS.getChatModel = async (chat, { isChannel = false } = {}) => {
    if (!chat) return null;
    const model = chat.serialize();
    model.isGroup = false;
    model.isMuted = chat.mute?.expiration !== 0;
    if (isChannel) {
      model.isChannel = Store.ChatGetters.getIsNewsletter(chat);
    } else {
      model.formattedTitle = chat.formattedTitle;
    }
    if (chat.groupMetadata) {
      model.isGroup = true;
      await Store.GroupMetadata.update(chat.id);
      chat.groupMetadata.participants.getModelsArray()
        .filter((participant) => participant.id?.server === 'lid')
        .forEach((participant) => { participant.id = phoneNumberId(participant.id); });
      model.groupMetadata = chat.groupMetadata.serialize();
      model.isReadOnly = chat.groupMetadata.announce;
    }
    if (isChannel && chat.newsletterMetadata) {
      await Store.NewsletterMetadataCollection?.update(chat.id);
      model.channelMetadata = { ...chat.newsletterMetadata, createdAtTs: chat.newsletterMetadata.creationTime };
    }
    model.lastMessage = null;
    if (model.msgs && model.msgs.length && chat.lastReceivedKey) {
      const key = chat.lastReceivedKey;
      const message = Store.Msg.get(key._serialized)
        ?? (await Store.Msg.getMessagesById([key._serialized]))?.messages?.[0];
      if (message) model.lastMessage = WWebJS.getMessageModel(message);
    }
    delete model.msgs;
    delete model.msgUnsyncedButtonReplyMsgs;
    delete model.unsyncedButtonReplies;
    return model;
  };

  WWebJS.getMessageModel = (message) => {
    const model = message.serialize();
    model.isEphemeral = message.isEphemeral;
    model.isStatusV3 = message.isStatusV3;
    const text = message.mediaData ? message.caption : message.body;
    model.links = Store.Validators.findLinks(text ?? '').map((found) => ({
      link: found.href,
      isSuspicious: Boolean(found.suspiciousCharacters && found.suspiciousCharacters.size),
    }));
    if (model.buttons) model.buttons = model.buttons.serialize();
    if (model.dynamicReplyButtons) model.dynamicReplyButtons = JSON.parse(JSON.stringify(model.dynamicReplyButtons));
    if (model.replyButtons) model.replyButtons = JSON.parse(JSON.stringify(model.replyButtons));
    if (typeof model.id.remote === 'object') {
      model.id = Object.assign({}, model.id, { remote: model.id.remote._serialized });
    }
    delete model.pendingAckUpdate;
    return model;
  };

  WWebJS.getContact = async (contactId) => {
    const wid = Store.WidFactory.createWid(contactId);
    const contact = await Store.Contact.find(wid);
    const profile = await Store.BusinessProfile?.fetchBizProfile?.(wid);
    if (profile?.profileOptions) contact.businessProfile = profile;
    const model = WWebJS.getContactModel(contact);
    if (contact.id.server === 'lid') model.id = phoneNumberId(contact.id);
    return model;
  };

  WWebJS.getContactModel = (contact) => {
    const model = contact.serialize();
    model.isBusiness = contact.isBusiness === undefined ? false : contact.isBusiness;
    if (contact.businessProfile) model.businessProfile = contact.businessProfile.serialize();
    const getters = Store.ContactMethods;
    for (const name of ['isMe', 'isUser', 'isGroup', 'isWAContact', 'isMyContact', 'userid',
      'isEnterprise', 'verifiedName', 'verifiedLevel', 'statusMute', 'name', 'shortName', 'pushname']) {
      const getter = getters['get' + name[0].toUpperCase() + name.slice(1)];
      if (typeof getter === 'function') model[name] = getter(contact);
    }
    model.isBlocked = contact.isContactBlocked;
    return model;
  };

  WWebJS.sendSeen = async (chatId) => {
    const chat = await WWebJS.getChat(chatId, { getAsModel: false });
    if (!chat) return false;
    Store.WAWebStreamModel.Stream.markAvailable();
    await Store.SendSeen.sendSeen(chat);
    return true;
  };

  // From the message collection, else loaded by id.
  WWebJS.getMessageById = async (messageId) => Store.Msg.get(messageId)
    ?? (await Store.Msg.getMessagesById([messageId]))?.messages?.[0];

  // The key of the user's own message `id` in `chat`: from the account's "lid" user where the
  // chat, or the group's metadata, addresses by it, else from the account's own id.
  WWebJS.ownMessageKey = (chat, id) => {
    const lid = Store.User.getMaybeMeLidUser?.();
    let from = chat.id.server === 'lid' && lid ? lid : WWebJS.getMeUser();
    let participant;
    if (chat.groupMetadata) {
      from = chat.groupMetadata.isLidAddressingMode && lid ? lid : WWebJS.getMeUser();
      participant = Store.WidFactory.toUserWid(from);
    }
    return new Store.MsgKey({ from, to: chat.id, id, participant, selfDir: 'out' });
  };

  WWebJS.sendMessage = async (chat, content, options = {}) => {
    let quotedContext = {};
    if (options.quotedMessageId) {
      const quoted = await WWebJS.getMessageById(options.quotedMessageId);
      if (quoted) {
        const canReply = Store.ReplyUtils
          ? Store.ReplyUtils.canReplyMsg(quoted)
          : quoted.canReply();
        if (canReply) quotedContext = quoted.msgContextInfo(chat);
      } else if (!options.ignoreQuoteErrors) {
        throw new Error('Could not get the quoted message.');
      }
      delete options.ignoreQuoteErrors;
      delete options.quotedMessageId;
    }

    // A send of the client carries its own id, so that the message is found by it later.
    const id = options.messageId ?? (await Store.MsgKey.newId());
    delete options.messageId;
    const key = WWebJS.ownMessageKey(chat, id);
    const message = {
      ...options,
      id: key,
      ack: 0,
      body: content,
      from: WWebJS.getMeUser(),
      to: chat.id,
      local: true,
      self: 'out',
      t: Math.floor(Date.now() / 1000),
      isNewMsg: true,
      type: 'chat',
      ...Store.EphemeralFields.getEphemeralFields(chat),
      ...quotedContext,
    };
    delete message.canonicalUrl;
    await Store.SendMessage.addAndSendMsgToChat(chat, message);
    await Store.HistorySync.sendPeerDataOperationRequest(3, { chatId: chat.id });
    return Store.Msg.get(key._serialized);
  };

  // The client's sends in this document by their ids: {run, stage, outcome, abandoned}. A send
  // runs once, however often it is asked for, and one given up never reaches the send action.
  const sends = (window.lumraSends ??= new Map());
  const notSent = (reason) => ({ notSent: String(reason?.message ?? reason) });
  // A message the page holds went out; a record that cannot be read leaves it sent, without one.
  const sentAs = (message) => {
    try {
      return { sent: message ? WWebJS.getMessageModel(message) : null };
    } catch (ignored) {
      return { sent: null };
    }
  };
  // Once the send action took a message the page holds it under its key, and sends it.
  const takenMessage = (chat, id) => {
    try {
      return Store.Msg.get(WWebJS.ownMessageKey(chat, id)._serialized);
    } catch (ignored) {
      return undefined;
    }
  };

  const runSend = async (entry, chatId, content, options, sendSeen, sendId) => {
    let chat;
    try {
      chat = await WWebJS.getChat(chatId, { getAsModel: false });
      if (!chat) return notSent('Chat not found');
      // An earlier document may have sent it already.
      const earlier = await WWebJS.getMessageById(WWebJS.ownMessageKey(chat, sendId)._serialized);
      if (earlier) return sentAs(earlier);
      if (sendSeen) await WWebJS.sendSeen(chatId);
    } catch (error) {
      return notSent(error);
    }
    if (entry.abandoned) return notSent('The send was given up');
    entry.stage = 'sending';
    try {
      return sentAs(await WWebJS.sendMessage(chat, content, { ...options, messageId: sendId }));
    } catch (error) {
      // A failure after the page took the message, such as the history request's, sent it.
      const taken = takenMessage(chat, sendId);
      return taken ? sentAs(taken) : notSent(error);
    }
  };

  // Sends `content` under the client's id `sendId`, or answers the send already made under it:
  // {sent: message model or null} or {notSent: reason}.
  WWebJS.sendOnce = (chatId, content, options, sendSeen, sendId) => {
    if (!sendId) return Promise.reject(new Error('A send needs its id'));
    const known = sends.get(sendId);
    if (known?.abandoned) return Promise.resolve(notSent('The send was given up'));
    if (known) return known.run;
    const entry = { stage: 'preparing' };
    entry.run = runSend(entry, chatId, content, options ?? {}, sendSeen, sendId)
      .then((outcome) => { entry.outcome = outcome; return outcome; });
    sends.set(sendId, entry);
    return entry.run;
  };

  // What became of the send `sendId` whose answer was lost, as `sendOnce` answers it; one that
  // has not reached the send action yet is given up. {pending: true} while the send action
  // runs.
  WWebJS.settleSend = async (chatId, sendId) => {
    const entry = sends.get(sendId);
    if (entry?.outcome) return entry.outcome;
    if (entry?.stage === 'sending') return { pending: true };
    if (entry) {
      entry.abandoned = true;
      return notSent('The send was given up');
    }
    const chat = await WWebJS.getChat(chatId, { getAsModel: false });
    const earlier = chat && await WWebJS.getMessageById(WWebJS.ownMessageKey(chat, sendId)._serialized);
    if (earlier) return sentAs(earlier);
    sends.set(sendId, { abandoned: true, run: Promise.resolve(notSent('The send was given up')) });
    return notSent('The send never reached the page');
  };

  WWebJS.getChatIdWithExactParticipantIds = async (participantIds) => {
    if (!participantIds || participantIds.length === 0) return undefined;
    const wanted = [...participantIds].sort();
    const me = WWebJS.getMeUser()._serialized;
    for (const chat of Store.Chat.getModelsArray()) {
      if (!chat.groupMetadata) continue;
      await Store.GroupMetadata.update(chat.id);
      const members = chat.groupMetadata.participants.getModelsArray()
        .map((participant) => phoneNumberId(participant.id)._serialized)
        .filter((id) => id !== me)
        .sort();
      if (members.length === wanted.length && members.every((id, i) => id === wanted[i])) {
        return { server: chat.id.server, user: chat.id.user, serialized: chat.id._serialized };
      }
    }
    return undefined;
  };

  WWebJS.arrayBufferToBase64Async = (buffer) => new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(reader.result.slice(reader.result.indexOf(',') + 1));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(new Blob([buffer], { type: 'application/octet-stream' }));
  });

  WWebJS.getProfilePicThumbToBase64 = async (chatWid) => {
    try {
      const thumb = await Store.ProfilePicThumb.find(chatWid);
      if (!thumb?.img) return undefined;
      const response = await fetch(thumb.img);
      if (!response.ok) return undefined;
      return await WWebJS.arrayBufferToBase64Async(await response.arrayBuffer());
    } catch (ignored) {
      return undefined;
    }
  };

  window.WWebJS = WWebJS;
}
