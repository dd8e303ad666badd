// A stand-in for the WhatsApp web client: the module registry, collections, models and events
// that the injected scripts read, plus `window.fake`, the controls that tests drive.
(() => {
  const params = new URLSearchParams(location.search);
  // What the page's server says (fake_config.js): the account to play, whether the server keeps
  // the pairing, and after how long the page pairs itself.
  const config = window.fakeConfig ?? {};
  window.Debug = { VERSION: params.get('version') ?? '2.3000.1020000000' };
  // Older versions stored reactions through a function of their own instead of a table.
  const legacyReactions = params.has('legacyReactions');

  class Emitter {
    constructor() {
      Object.defineProperty(this, '_listeners', { value: new Map() });
    }

    on(events, listener) {
      for (const event of events.split(' ')) {
        if (!this._listeners.has(event)) this._listeners.set(event, []);
        this._listeners.get(event).push(listener);
      }
    }

    once(event, listener) {
      const wrapper = (...args) => {
        this.off(event, wrapper);
        listener(...args);
      };
      this.on(event, wrapper);
    }

    off(event, listener) {
      const listeners = this._listeners.get(event) ?? [];
      const index = listeners.indexOf(listener);
      if (index >= 0) listeners.splice(index, 1);
    }

    trigger(event, ...args) {
      for (const listener of [...(this._listeners.get(event) ?? [])]) listener(...args);
    }
  }

  const plain = (value) => {
    if (value instanceof Model || value instanceof Collection) return value.serialize();
    if (Array.isArray(value)) return value.map(plain);
    if (value && typeof value === 'object') {
      return Object.fromEntries(Object.entries(value).map(([key, inner]) => [key, plain(inner)]));
    }
    return value;
  };

  // Fields are the model's own enumerable properties; events also reach its collections.
  class Model extends Emitter {
    constructor(fields) {
      super();
      Object.defineProperty(this, '_collections', { value: new Set() });
      Object.assign(this, fields);
    }

    trigger(event, ...args) {
      super.trigger(event, ...args);
      for (const collection of this._collections) collection.trigger(event, ...args);
    }

    set(key, value) {
      const previous = this[key];
      if (previous === value) return;
      this[key] = value;
      this.trigger('change:' + key, this, value, previous);
      this.trigger('change', this);
    }

    serialize() {
      return plain(Object.assign({}, this));
    }

    // A model handed to an exposed function as it is: its keys write their chat ids as text.
    toJSON() {
      return Object.assign({}, this);
    }
  }

  const keyOf = (id) => (typeof id === 'string' ? id : id?._serialized);

  // Media bytes by direct path, and how their downloads went.
  const media = new Map();
  const downloads = { started: 0, active: 0, maxActive: 0 };

  class Message extends Model {
    msgContextInfo() {
      return { quotedMsg: this.serialize(), quotedStanzaID: this.id.id };
    }

    downloadMedia() {
      this.mediaData.mediaStage = media.get(this.directPath)?.stageAfterDownload ?? 'RESOLVED';
      return Promise.resolve();
    }
  }

  class Collection extends Emitter {
    constructor() {
      super();
      Object.defineProperty(this, '_models', { value: [] });
    }

    get length() { return this._models.length; }
    get(id) { return this._models.find((model) => keyOf(model.id) === keyOf(id)); }
    getModelsArray() { return [...this._models]; }
    find(id) { return Promise.resolve(this.get(id)); }

    add(model) {
      this._models.push(model);
      model._collections.add(this);
      this.trigger('add', model);
      return model;
    }

    remove(model) {
      const index = this._models.indexOf(model);
      if (index < 0) return;
      this._models.splice(index, 1);
      model._collections.delete(this);
      this.trigger('remove', model);
    }

    serialize() { return this._models.map((model) => model.serialize()); }
    toJSON() { return this._models; }
  }

  const createWid = (text) => {
    const [user, server] = String(text).split('@');
    return { server, user, _serialized: text };
  };

  class MsgKey {
    constructor({ fromMe, from, to, id, remote, participant, selfDir }) {
      this.fromMe = fromMe ?? selfDir === 'out';
      this.remote = remote ?? (this.fromMe ? to : from);
      this.id = id;
      if (participant) this.participant = participant;
      this._serialized = `${this.fromMe}_${keyOf(this.remote)}_${id}`;
    }

    toString() { return this._serialized; }

    toJSON() {
      return { fromMe: this.fromMe, remote: keyOf(this.remote), id: this.id, _serialized: this._serialized };
    }

    static fromString(text) {
      const [fromMe, remote, id] = text.split('_');
      return new MsgKey({ fromMe: fromMe === 'true', remote: createWid(remote), id });
    }

    static newId() { return Promise.resolve('FAKE' + Math.random().toString(16).slice(2, 12).toUpperCase()); }
  }

  const stored = (key, fallback) => localStorage.getItem(key) ?? fallback;
  // A server that keeps the pairing outlives this origin's storage: it decides.
  if (config.keepsPairing) {
    if (config.paired) {
      localStorage.setItem('fake.paired', '1');
      localStorage.setItem('fake.me', config.paired);
    } else {
      localStorage.removeItem('fake.paired');
    }
  }
  const tellServer = (method, body) => (config.keepsPairing
    ? fetch('/pairing', { method, body, keepalive: true }).catch(() => undefined)
    : Promise.resolve());
  // A server that keeps the user's sends hands them back at the next start.
  const keepSend = (message) => {
    if (!config.keepsSends) return;
    const sent = { chat: keyOf(message.id.remote), id: message.id.id, t: message.t, body: message.body };
    if (message.quotedMsg?.id?._serialized) sent.quoted = message.quotedMsg.id._serialized;
    fetch('/sent', { method: 'POST', body: JSON.stringify(sent), keepalive: true }).catch(() => undefined);
  };
  const me = () => (stored('fake.paired') ? createWid(stored('fake.me', '4917600000000@c.us')) : undefined);

  const Msg = new Collection();
  const Chat = new Collection();
  const ReactionGroups = new Map();
  const Reactions = new Collection();
  Reactions.find = (messageId) => Promise.resolve(ReactionGroups.get(messageId));
  const Contact = new Collection();
  Contact.gadd = () => undefined;
  // As WhatsApp's store: every number resolves to a contact, a bare one when nobody saved it;
  // but for those a test makes the page refuse.
  const refusedContacts = new Set();
  Contact.find = (id) => Promise.resolve(refusedContacts.has(keyOf(id)) ? undefined : Contact.get(id)
    ?? Contact.add(new Model({ id: createWid(keyOf(id)), isContactBlocked: false })));
  const GroupMetadata = new Collection();
  GroupMetadata.update = () => Promise.resolve();
  Msg.getMessagesById = (ids) => Promise.resolve({ messages: ids.map((id) => Msg.get(id)).filter(Boolean) });

  const Socket = new Model({ state: 'OPENING', hasSynced: false });
  Object.defineProperty(Socket, 'logout', { configurable: true, writable: true, value: () => fake.logout() });
  const Conn = new Model({ ref: 'ref-1', platform: 'android', pushname: 'Fake Me' });
  const Cmd = new Emitter();
  Cmd.refreshQR = () => Conn.set('ref', 'ref-' + (Number(Conn.ref.split('-')[1]) + 1));
  let offlineProgress = 0;
  const OfflineMessageHandler = { getOfflineDeliveryProgress: () => offlineProgress };

  const reactionRows = [];
  const reactionTableMode = { bulkUpsert: (rows) => { reactionRows.push(...rows); return Promise.resolve(); } };
  const reactionsModule = {
    createOrUpdateReactions: (rows) => { reactionRows.push(...rows); return Promise.resolve(); },
  };

  // While set, the send action waits for its release before it takes a message.
  let heldSends;
  // Chats the page lost without a word, by id.
  const hiddenChats = new Map();

  const bytes = (text) => new TextEncoder().encode(text);
  const ProfilePicThumb = new Collection();
  const Stream = { available: false, markAvailable() { this.available = true; } };
  const peerDataRequests = [];

  const oldestTime = (chatModel) => Math.min(Math.floor(Date.now() / 1000),
    ...chatModel.msgs.getModelsArray().map((m) => m.t));
  // A text of a chat's older history, not yet in any collection.
  const earlierMessage = (chatModel, id, t, body, fromMe = false) => {
    const account = me() ?? createWid('4917600000000@c.us');
    return new Message({ id: new MsgKey({ fromMe, remote: chatModel.id, id }),
      from: fromMe ? account : chatModel.id, to: fromMe ? chatModel.id : account, type: 'chat', t,
      body, isNewMsg: false, ack: fromMe ? 3 : 0, isEphemeral: false, isStatusV3: false });
  };
  const historyLines = ['Morning! Coffee later?', 'Sure, 10 at the corner place', 'Did you get my email?',
    'Yes, answering tonight', 'The train is late again', 'Take the bus, it is faster', 'Look at this view',
    'Wow, where is that?', 'Call you after work', 'Sounds good'];

  const addMessage = (chatModel, fields) => {
    const message = new Message(fields);
    Msg.add(message);
    chatModel.msgs.add(message);
    chatModel.lastReceivedKey = fields.id;
    chatModel.msgs.trigger('change:last', message);
    return message;
  };

  class Mute {
    constructor(chat, expiration) {
      Object.defineProperty(this, 'chat', { value: chat });
      this.expiration = expiration;
    }

    mute({ expiration, sendDevice }) {
      this.expiration = expiration;
      this.chat.set('muteExpiration', expiration);
      mutes.push({ chat: keyOf(this.chat.id), expiration, sendDevice });
      return Promise.resolve();
    }

    unmute({ sendDevice }) {
      this.expiration = 0;
      this.chat.set('muteExpiration', 0);
      mutes.push({ chat: keyOf(this.chat.id), expiration: 0, sendDevice });
      return Promise.resolve();
    }
  }
  const mutes = [];

  const statuses = new Map();
  const pictures = new Map();
  const registered = new Set();
  const addCodes = new Map();
  const invitations = [];
  let createdGroups = 0;
  // Older history per chat, handed out in batches: `take(n)` gives the next n, newest first.
  const histories = new Map();
  const batchesLoaded = new Map();

  const serverError = () => Object.assign(new Error('server answered 404'), { name: 'ServerStatusCodeError' });
  const profilePicture = (wid) => {
    const path = pictures.get(keyOf(wid));
    if (!path) return Promise.reject(serverError());
    return Promise.resolve({ eurl: location.origin + path, tag: '1' });
  };

  const is = (contact, server) => contact.id.server === server;
  const contactGetters = {
    getIsMe: (contact) => keyOf(contact.id) === keyOf(me()),
    getIsUser: (contact) => is(contact, 'c.us'),
    getIsGroup: (contact) => is(contact, 'g.us'),
    getIsWAContact: (contact) => is(contact, 'c.us'),
    getIsMyContact: (contact) => Boolean(contact.name),
    getUserid: (contact) => contact.id.user,
    getIsEnterprise: () => false,
    getVerifiedName: (contact) => contact.verifiedName,
    getVerifiedLevel: (contact) => contact.verifiedLevel,
    getStatusMute: () => false,
    getName: (contact) => contact.name,
    getShortName: (contact) => contact.shortName,
    getPushname: (contact) => contact.pushname,
  };
  const modules = {
    WAWebCollections: { Msg, Chat, Contact, GroupMetadata, Reactions,
      ProfilePicThumb, NewsletterCollection: new Collection(),
      BusinessProfile: new Collection() },
    WAWebSocketModel: { Socket },
    WAWebConnModel: { Conn },
    WAWebCmd: { Cmd },
    WAWebOfflineHandler: { OfflineMessageHandler },
    WAWebAltDeviceLinkingApi: {},
    WABase64: { encodeB64: (data) => btoa(String.fromCharCode(...data)) },
    WAWebCompanionRegClientUtils: { DEVICE_PLATFORM: 'Chrome' },
    WAWebAdvSignatureApi: { getADVSecretKey: () => Promise.resolve('c2VjcmV0') },
    WAWebUserPrefsInfoStore: { waNoiseInfo: { get: () => Promise.resolve({ staticKeyPair: { pubKey: bytes('noise') } }) } },
    WAWebSignalStoreApi: { waSignalStore: { getRegistrationInfo: () => Promise.resolve({ identityKeyPair: { pubKey: bytes('identity') } }) } },
    WAWebDownloadManager: {
      downloadManager: {
        downloadAndMaybeDecrypt: ({ directPath }) => {
          const stored = media.get(directPath);
          downloads.started += 1;
          downloads.active += 1;
          downloads.maxActive = Math.max(downloads.maxActive, downloads.active);
          return new Promise((resolve, reject) => {
            if (stored.delay < 0) return;  // never answers
            setTimeout(() => {
              downloads.active -= 1;
              if (stored.status404) reject(Object.assign(new Error('not found'), { status: 404 }));
              else if (stored.base64) resolve(Uint8Array.from(atob(stored.base64), (c) => c.charCodeAt(0)).buffer);
              else resolve(new TextEncoder().encode(stored.bytes).buffer);
            }, stored.delay);
          });
        },
      },
    },
    WAWebMsgKey: MsgKey,
    WAWebSendMsgChatAction: {
      addAndSendMsgToChat: (chat, fields) => {
        const send = () => {
          const message = addMessage(chat, { ...fields, ack: 1 });
          keepSend(message);
          return message;
        };
        return heldSends ? heldSends.promise.then(send) : Promise.resolve(send());
      },
    },
    WAWebUpdateUnreadChatAction: {
      sendSeen: (chat) => Promise.resolve(chat.set('unreadCount', 0)),
    },
    WAWebStreamModel: { Stream },
    WAWebUserPrefsMeUser: { getMeUser: me, getMaybeMeUser: me },
    WAWebContactGetters: contactGetters,
    WALinkify: {
      findLinks: (text) => (text.match(/https?:\/\/\S+/g) ?? []).map((href) => ({
        href, suspiciousCharacters: new Set([...href].filter((c) => c.charCodeAt(0) > 127)),
      })),
    },
    WAWebWidFactory: { createWid, toUserWid: (wid) => wid },
    WAWebContactProfilePicThumbBridge: { requestProfilePicFromServer: profilePicture, profilePicFind: profilePicture },
    WAWebContactStatusBridge: {
      getStatus: (wid) => Promise.resolve({ id: wid, status: statuses.get(keyOf(wid)) }),
    },
    WAWebChatLoadMessages: {
      loadEarlierMsgs: (chat) => {
        const earlier = histories.get(keyOf(chat.id)) ?? { take: () => [], batch: 0, delay: 0 };
        const batch = earlier.take(earlier.batch);
        return new Promise((resolve) => setTimeout(() => {
          batchesLoaded.set(keyOf(chat.id), (batchesLoaded.get(keyOf(chat.id)) ?? 0) + 1);
          for (const message of batch) {
            Msg.add(message);
            chat.msgs.add(message);
          }
          resolve(batch);
        }, earlier.delay));
      },
    },
    WAWebSendReactionMsgAction: {
      sendReactionToMsg: (message, emoji) => fake.react([{ message: message.id._serialized, emoji,
        sender: keyOf(me()), id: 'SENT' + Math.random().toString(16).slice(2, 10).toUpperCase(), fromMe: true }]),
    },
    WAWebDBCreateOrUpdateReactions: reactionsModule,
    WAWebGetEphemeralFieldsMsgActionsUtils: { getEphemeralFields: () => ({}) },
    WAWebQuotedMsgModelUtils: {
      // The message that `message` quotes.
      getQuotedMsgObj: (message) => Msg.getModelsArray().find((quoted) =>
        quoted.id.id === message.quotedStanzaID && keyOf(quoted.id.remote) === keyOf(message.id.remote)),
    },
    WAWebQueryExistsJob: {
      queryWidExists: (wid) => Promise.resolve(registered.has(keyOf(wid)) ? { wid: createWid(keyOf(wid)) } : null),
    },
    WAWebMsgReply: { canReplyMsg: (message) => message.type !== 'revoked' },
    WAWebSendNonMessageDataRequest: {
      sendPeerDataOperationRequest: (kind, request) => { peerDataRequests.push({ kind, chatId: keyOf(request.chatId) }); return Promise.resolve(); },
    },
    WAWebAddonReactionTableMode: { reactionTableMode },
    WAWebChatGetters: {},
    WAWebGroupCreateJob: {
      createGroup: (options, wids) => {
        createdGroups += 1;
        const gid = `1203630000${createdGroups}@g.us`;
        fake.addChat({ id: gid, title: options.title, members: [keyOf(me()), ...wids.map(keyOf)] });
        fake.lastGroupOptions = options;
        const participants = wids.map((wid) => ({ wid, error: addCodes.get(keyOf(wid)),
          invite_code: 'CODE-' + wid.user, invite_code_exp: 1700000000 }));
        participants.push({ wid: me(), type: 'superadmin' });
        return Promise.resolve({ wid: createWid(gid), subject: options.title, participants });
      },
    },
    WAWebGroupModifyInfoJob: {},
    WAWebExitGroupAction: {},
    WAWebGroupInviteV4Job: {
      sendGroupInviteMessage: (chat, groupId, subject, code, expiration, comment) => {
        invitations.push({ groupId, subject, code, expiration, comment });
        return Promise.resolve({ messageSendResult: 'OK' });
      },
    },
    WAWebChatSendMessages: {},
    WAWebBackendJobsCommon: { mediaTypeFromProtobuf: (message) => (message?.imageMessage ? 'image' : 'none') },
    WAWebE2EProtoUtils: { typeAttributeFromProtobuf: (message) => (message?.imageMessage ? 'media' : 'unknown') },
  };
  window.require = (name) => {
    if (!(name in modules)) throw new Error(`Module ${name} is not defined`);
    return modules[name];
  };

  const group = (members, { isParentGroup = false, parentGroup } = {}) => {
    const participants = new Collection();
    for (const member of members) participants.add(new Model({ id: createWid(member), isAdmin: false, isSuperAdmin: false }));
    const fields = { participants, isParentGroup, announce: false };
    if (parentGroup) fields.parentGroup = parentGroup;
    return new Model(fields);
  };

  // Controls for tests: each changes the page the way WhatsApp would.
  const fake = {
    pair(account = '4917600000000@c.us') {
      localStorage.setItem('fake.paired', '1');
      localStorage.setItem('fake.me', account);
      tellServer('PUT', account);
      fake.connect();
    },

    connect() {
      if (config.account && !accountLoaded) {
        accountLoaded = true;
        fake.loadAccount(config.account);
        for (const { chat, ...sent } of config.sent ?? []) {
          if (!Chat.get(chat)) continue;
          fake.addMessage({ ...sent, chat, fromMe: true, isNewMsg: false });
          if (!(Chat.get(chat).t >= sent.t)) Chat.get(chat).set('t', sent.t);
        }
      }
      // The account itself is a contact, known by its push name.
      if (!Contact.get(me())) fake.addContact({ id: keyOf(me()), pushname: Conn.pushname });
      Socket.set('state', 'CONNECTED');
      Socket.set('hasSynced', true);
    },

    addChat({ id, title = id, members, isParentGroup, parentGroup, unreadCount = 0, t, muteExpiration = 0,
      endOfHistoryTransferType = 1 }) {
      const fields = { id: createWid(id), formattedTitle: title, unreadCount, muteExpiration,
        endOfHistoryTransferType, msgs: new Collection() };
      if (t !== undefined) fields.t = t;
      if (members) fields.groupMetadata = group(members, { isParentGroup, parentGroup });
      const chat = new Model(fields);
      chat.mute = new Mute(chat, muteExpiration);
      return Chat.add(chat).id._serialized;
    },

    // `count` messages older than every loaded one, loaded `batch` at a time, each batch after
    // `delay` ms; ids are `prefix` and the position counted from the newest.
    addHistory({ chat, count, batch = 10, delay = 0, prefix = 'H' }) {
      const chatModel = Chat.get(chat);
      const oldest = oldestTime(chatModel);
      const messages = [];
      for (let i = 1; i <= count; i += 1) messages.push(earlierMessage(chatModel, prefix + i, oldest - i, prefix + i));
      histories.set(keyOf(chatModel.id), { take: (n) => messages.splice(0, n), batch, delay });
      return messages.map((message) => message.id._serialized);
    },

    // `count` messages older than every loaded one, made only as WhatsApp's store pages them in,
    // `batch` at a time: ten minutes apart, taking turns between the person and the user, the
    // first one ending in "(1)".
    addLongHistory({ chat, count, batch = 50 }) {
      const chatModel = Chat.get(chat);
      let made = 0;
      let oldest;
      const take = (n) => {
        oldest ??= oldestTime(chatModel);
        const messages = [];
        for (; messages.length < n && made < count; made += 1) {
          const line = historyLines[made % historyLines.length];
          messages.push(earlierMessage(chatModel, 'E' + (made + 1), oldest - (made + 1) * 600,
            `${line} (${count - made})`, made % 2 === 1));
        }
        return messages;
      };
      histories.set(keyOf(chatModel.id), { take, batch, delay: 0 });
    },

    batchesLoaded: (chat) => batchesLoaded.get(chat) ?? 0,
    mutes: () => mutes,
    setStatus(id, text) { statuses.set(id, text); },
    // The picture the server answers for `id`, served at `path` of this page's server.
    setProfilePicturePath(id, path) { pictures.set(id, path); },
    register(id) { registered.add(id); },
    // What adding `id` to a new group answers: 403 needs an invitation.
    setAddCode(id, code) { addCodes.set(id, code); },
    invitations: () => invitations,

    // A media message whose bytes the download manager hands out after `delay` ms (never when
    // negative); `stage` is its media stage before the download, `stageAfterDownload` after.
    // Its `type` ('video', 'ptt', 'sticker', ...) is an image's or a document's by the mimetype
    // unless given; `thumbnail`, base64, is the preview the body carries.
    addMedia({ chat, id, mimetype, type = mimetype.startsWith('image') ? 'image' : 'document', filename, bytes = '',
      base64, thumbnail = '', stage = 'RESOLVED', stageAfterDownload = 'RESOLVED', delay = 0, status404 = false,
      caption, ...fields }) {
      const serialized = fake.addMessage({ ...fields, chat, id, body: thumbnail, type });
      const message = Msg.get(serialized);
      const directPath = '/media/' + id;
      Object.assign(message, { directPath, mimetype, size: bytes.length, mediaKey: 'key-' + id,
        mediaKeyTimestamp: 1, encFilehash: 'enc-' + id, filehash: 'hash-' + id, mediaData: { mediaStage: stage } });
      if (filename !== undefined) message.filename = filename;
      if (caption !== undefined) message.caption = caption;
      media.set(directPath, { bytes, base64, delay, status404, stageAfterDownload });
      return serialized;
    },

    downloads: () => ({ ...downloads }),

    addMessage({ chat, id, body, type = 'chat', fromMe = false, author, t = Math.floor(Date.now() / 1000), isNewMsg = true,
      quoted }) {
      const chatModel = Chat.get(chat);
      const account = me() ?? createWid('4917600000000@c.us');
      const key = new MsgKey({ fromMe, remote: chatModel.id, id });
      const fields = { id: key, from: fromMe ? account : chatModel.id, to: fromMe ? chatModel.id : account,
        type, t, isNewMsg, ack: fromMe ? 1 : 0, isEphemeral: false, isStatusV3: false };
      if (body !== undefined) fields.body = body;
      if (author) fields.author = createWid(author);
      if (quoted) Object.assign(fields, Msg.get(quoted).msgContextInfo());
      addMessage(chatModel, fields);
      return key._serialized;
    },

    decrypt(id, { type = 'chat', body }) {
      const message = Msg.get(id);
      if (body !== undefined) message.set('body', body);
      message.set('type', type);
    },

    edit(id, body) { Msg.get(id).set('body', body); },
    revoke(id) { Msg.get(id).set('type', 'revoked'); },
    ack(id, level) { Msg.get(id).set('ack', level); },
    removeMessage(id) { Msg.remove(Msg.get(id)); },
    removeChat(id) { Chat.remove(Chat.get(id)); },
    // The page loses the chat without telling anyone, as a reload that has not brought it back.
    hideChat(id) {
      const chat = Chat.get(id);
      hiddenChats.set(id, chat);
      Chat._models.splice(Chat._models.indexOf(chat), 1);
    },
    unhideChat(id) {
      Chat._models.push(hiddenChats.get(id));
      hiddenChats.delete(id);
    },
    holdSends() {
      if (heldSends) return;
      heldSends = {};
      heldSends.promise = new Promise((resolve) => { heldSends.release = resolve; });
    },
    releaseSends() {
      heldSends?.release();
      heldSends = undefined;
    },
    // How many messages of the page's collection carry `body`.
    countBodies: (body) => Msg.getModelsArray().filter((message) => message.body === body).length,
    setUnreadCount(id, count) { Chat.get(id).set('unreadCount', count); },
    setTimestamp(id, t) { Chat.get(id).set('t', t); },
    setState(state) { Socket.set('state', state); },

    // Reactions stored in one batch, as the page's version stores them.
    react(reactions) {
      const rows = reactions.map(({ message, emoji, sender, id, fromMe = false }) => {
        const parent = Msg.get(message);
        const remote = keyOf(parent.id.remote);
        const row = { reactionText: emoji, read: false, orphan: 0, reactionTimestamp: Date.now() };
        const reactionKey = `${fromMe}_${remote}_${id}`;
        if (!legacyReactions) {
          return { ...row, id: { fromMe, remote, id, _serialized: reactionKey },
            reactionParentKey: parent.id._serialized, from: createWid(sender) };
        }
        return { ...row, id: { fromMe, remote, id, _serialized: reactionKey }, msgKey: reactionKey,
          parentMsgKey: parent.id._serialized, senderUserJid: sender, timestamp: row.reactionTimestamp };
      });
      for (const { message, emoji, sender, id, fromMe = false } of reactions) {
        // WhatsApp flags a message once it has a reaction; readers look up only flagged ones.
        Msg.get(message).set('hasReaction', true);
        if (!ReactionGroups.has(message)) ReactionGroups.set(message, { reactions: new Collection() });
        const groups = ReactionGroups.get(message).reactions;
        let group = groups.get(emoji);
        if (!group) group = groups.add(new Model({ id: emoji, aggregateEmoji: emoji, hasReactionByMe: fromMe, senders: [] }));
        const remote = keyOf(Msg.get(message).id.remote);
        group.senders.push({ id: { fromMe, remote, id, _serialized: `${fromMe}_${remote}_${id}` },
          msgKey: `${fromMe}_${remote}_${id}`, parentMsgKey: message, senderUserJid: sender,
          reactionText: emoji, read: false, timestamp: Math.floor(Date.now() / 1000) });
      }
      return legacyReactions ? reactionsModule.createOrUpdateReactions(rows) : reactionTableMode.bulkUpsert(rows);
    },

    storedReactions: () => reactionRows.length,

    addContact({ id, name, shortName, pushname, isBusiness }) {
      Contact.add(new Model({ id: createWid(id), name, shortName, pushname, isBusiness, isContactBlocked: false }));
    },

    // A number whose contact the page cannot give.
    refuseContact(id) { refusedContacts.add(id); },

    setProfilePicture(chatId, img) { ProfilePicThumb.add(new Model({ id: createWid(chatId), img })); },
    streamAvailable: () => Stream.available,
    peerDataRequests: () => peerDataRequests,

    offlineProgress(progress) {
      offlineProgress = progress;
      Cmd.trigger('offline_progress_update');
    },

    refreshQr() { Cmd.refreshQR(); },

    // An account as the server describes it: contacts, then chats with their histories
    // (oldest first; a message may carry `media`, `quoted` and `reactions`) and, as `earlier`,
    // the fields of addLongHistory for messages older still.
    loadAccount({ contacts = [], chats = [] }) {
      for (const contact of contacts) fake.addContact(contact);
      for (const { messages = [], earlier, ...chat } of chats) {
        // Announced whole: the page reports a chat as it is when added.
        fake.addChat({ t: messages.at(-1)?.t, ...chat });
        for (const { media: file, reactions = [], ...message } of messages) {
          const fields = { ...message, chat: chat.id, isNewMsg: false };
          const id = file ? fake.addMedia({ ...fields, ...file }) : fake.addMessage(fields);
          if (reactions.length) {
            fake.react(reactions.map(({ emoji, sender }, index) => ({ message: id, emoji, sender,
              id: `${message.id}R${index}`, fromMe: sender === keyOf(me()) })));
          }
        }
        if (earlier) fake.addLongHistory({ ...earlier, chat: chat.id });
      }
    },

    // Signs out as WhatsApp does: the page reloads into its signed-out state.
    logout() {
      localStorage.removeItem('fake.paired');
      Cmd.trigger('logout');
      tellServer('DELETE').then(() => setTimeout(() => { location.search = '?post_logout=1'; }, 0));
      return Promise.resolve();
    },
  };
  let accountLoaded = false;
  window.fake = fake;

  // Start-up: a signed-in profile connects; otherwise the page shows its QR code and waits for a
  // scan, which it makes itself after a while when the server says so.
  setTimeout(() => {
    if (stored('fake.paired')) {
      fake.connect();
      return;
    }
    Socket.set('state', 'UNPAIRED');
    if (config.pairAfterMs !== undefined) {
      const pairLater = () => setTimeout(() => fake.pair(config.account?.me), config.pairAfterMs);
      // Or counted from when the app first showed a code to its user; after a sign-out, from
      // when it showed one since this page loaded.
      const signedOut = new URLSearchParams(location.search).has('post_logout');
      const shownBefore = signedOut ? config.qrShownBefore : 0;
      const onceShown = () => fetch('/qr_shown').then((answer) => answer.text()).then(
        (shown) => (Number(shown) > shownBefore ? pairLater() : setTimeout(onceShown, 200)),
        () => setTimeout(onceShown, 200));
      if (config.pairOnceQrShown || signedOut) onceShown(); else pairLater();
    }
  }, 50);
})();
