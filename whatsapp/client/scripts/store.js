() => {
  class CompareWwebVersionsError extends Error {
    constructor(message) {
      super(message);
      this.name = 'CompareWwebVersionsError';
    }
  }

  window.compareWwebVersions = (left, operator, right) => {
    if (!['>', '>=', '<', '<=', '='].includes(operator)) {
      throw new CompareWwebVersionsError('Invalid comparison operator is provided');
    }
    if (typeof left !== 'string' || typeof right !== 'string') {
      throw new CompareWwebVersionsError('A non-string WWeb version type is provided');
    }
    let a = left.replace(/-beta$/, '');
    let b = right.replace(/-beta$/, '');
    while (a.length !== b.length) {
      if (a.length < b.length) a += '0';
      else b += '0';
    }
    const x = Number(a.replace(/\./g, ''));
    const y = Number(b.replace(/\./g, ''));
    switch (operator) {
      case '>': return x > y;
      case '>=': return x >= y;
      case '<': return x < y;
      case '<=': return x <= y;
      default: return x === y;
    }
  };

  const require = window.require;
  const merged = (...names) => Object.assign({}, ...names.map((name) => require(name)));

  window.Store = Object.assign({}, require('WAWebCollections'));
  Object.assign(window.Store, {
    AppState: require('WAWebSocketModel').Socket,
    Conn: require('WAWebConnModel').Conn,
    Cmd: require('WAWebCmd').Cmd,
    DownloadManager: require('WAWebDownloadManager').downloadManager,
    MsgKey: require('WAWebMsgKey'),
    SendMessage: require('WAWebSendMsgChatAction'),
    SendSeen: require('WAWebUpdateUnreadChatAction'),
    WAWebStreamModel: require('WAWebStreamModel'),
    User: require('WAWebUserPrefsMeUser'),
    ContactMethods: require('WAWebContactGetters'),
    Validators: require('WALinkify'),
    WidFactory: require('WAWebWidFactory'),
    ProfilePic: require('WAWebContactProfilePicThumbBridge'),
    StatusUtils: require('WAWebContactStatusBridge'),
    ConversationMsgs: require('WAWebChatLoadMessages'),
    sendReactionToMsg: require('WAWebSendReactionMsgAction').sendReactionToMsg,
    createOrUpdateReactionsModule: require('WAWebDBCreateOrUpdateReactions'),
    EphemeralFields: require('WAWebGetEphemeralFieldsMsgActionsUtils'),
    QuotedMsg: require('WAWebQuotedMsgModelUtils'),
    QueryExist: require('WAWebQueryExistsJob').queryWidExists,
    ReplyUtils: require('WAWebMsgReply'),
    HistorySync: require('WAWebSendNonMessageDataRequest'),
    AddonReactionTable: require('WAWebAddonReactionTableMode').reactionTableMode,
    ChatGetters: require('WAWebChatGetters'),
    GroupUtils: merged('WAWebGroupCreateJob', 'WAWebGroupModifyInfoJob', 'WAWebExitGroupAction',
      'WAWebContactProfilePicThumbBridge'),
    GroupInviteV4: merged('WAWebGroupInviteV4Job', 'WAWebChatSendMessages'),
  });

  const chats = window.Store.Chat;
  if (!chats._find || !chats.findImpl) {
    const find = (id) => {
      const chat = chats.get(id);
      return Promise.resolve(chat ?? { id });
    };
    chats._find = find;
    chats.findImpl = find;
  }

  // The page's own function stays reachable to the handler, which decides per call.
  const patch = (moduleName, functionName, handler) => {
    const module = require(moduleName);
    const original = module[functionName];
    module[functionName] = (...args) => handler(original, ...args);
  };
  patch('WAWebBackendJobsCommon', 'mediaTypeFromProtobuf', (original, ...args) => {
    const [message] = args;
    if (message?.locationMessage) return null;
    return original(...args);
  });
  patch('WAWebE2EProtoUtils', 'typeAttributeFromProtobuf', (original, ...args) => {
    const [message] = args;
    if (message?.locationMessage || message?.groupInviteMessage) return 'text';
    return original(...args);
  });
}
