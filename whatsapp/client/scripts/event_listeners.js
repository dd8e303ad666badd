() => {
  const Store = window.Store;
  const WWebJS = window.WWebJS;

  Store.Msg.on('change', (message) => {
    window.onChangeMessageEvent(WWebJS.getMessageModel(message));
  });
  Store.Msg.on('change:type', (message) => {
    window.onChangeMessageTypeEvent(WWebJS.getMessageModel(message));
  });
  Store.Msg.on('change:ack', (message, ack) => {
    window.onMessageAckEvent(WWebJS.getMessageModel(message), ack);
  });
  Store.Msg.on('remove', (message) => {
    if (message.isNewMsg) window.onRemoveMessageEvent(WWebJS.getMessageModel(message));
  });
  Store.Msg.on('change:body change:caption', (message, newBody, previousBody) => {
    window.onEditMessageEvent(WWebJS.getMessageModel(message), newBody, previousBody);
  });
  Store.AppState.on('change:state', (_socket, state) => {
    window.onAppStateChangedEvent(state);
  });
  Store.Msg.on('add', (message) => {
    if (!message.isNewMsg) return;
    if (message.type !== 'ciphertext') {
      window.onAddMessageEvent(WWebJS.getMessageModel(message));
      return;
    }
    // Reported once it is decrypted, with its real type.
    message.once('change:type', (decrypted) => {
      window.onAddMessageEvent(WWebJS.getMessageModel(decrypted));
    });
  });

  const reportReactions = (reactions) => window.onReaction(reactions);
  if (window.compareWwebVersions(window.Debug.VERSION, '>=', '2.3000.1014111620')) {
    const table = Store.AddonReactionTable;
    const bulkUpsert = table.bulkUpsert;
    table.bulkUpsert = (...args) => {
      reportReactions(args[0].map((reaction) => ({
        ...reaction,
        msgKey: reaction.id,
        parentMsgKey: reaction.reactionParentKey,
        senderUserJid: (reaction.author ?? reaction.from)._serialized,
        timestamp: reaction.reactionTimestamp / 1000,
      })));
      return bulkUpsert.apply(table, args);
    };
  } else {
    const module = Store.createOrUpdateReactionsModule;
    const createOrUpdateReactions = module.createOrUpdateReactions;
    module.createOrUpdateReactions = (...args) => {
      reportReactions(args[0].map((reaction) => ({
        ...reaction,
        msgKey: Store.MsgKey.fromString(reaction.msgKey),
        parentMsgKey: Store.MsgKey.fromString(reaction.parentMsgKey),
        timestamp: reaction.timestamp / 1000,
      })));
      return createOrUpdateReactions.apply(module, args);
    };
  }

  Store.Chat.on('add', async (chat) => {
    const model = await WWebJS.getChatModel(chat);
    if (model.groupMetadata?.isParentGroup || model.groupMetadata?.parentGroup) return;
    window.onAddChatEvent(model);
    chat.msgs.on('change:last', (message) => {
      window.onLastMessageChangedEvent({ id: chat.id, lastMessage: message });
    });
  });
  Store.Chat.on('remove', (chat) => {
    window.onRemoveChatEvent(chat);
  });
  Store.Chat.on('change:unreadCount', (chat) => {
    window.onChatUnreadCountEvent({ id: chat.id, unreadCount: chat.unreadCount });
  });
  Store.Chat.on('change:t', (chat) => {
    window.onChatTimestampChangedEvent({ id: chat.id, t: chat.t });
  });
}
