() => {
  const require = window.require;
  window.AuthStore = {
    AppState: require('WAWebSocketModel').Socket,
    Cmd: require('WAWebCmd').Cmd,
    Conn: require('WAWebConnModel').Conn,
    OfflineMessageHandler: require('WAWebOfflineHandler').OfflineMessageHandler,
    PairingCodeLinkUtils: require('WAWebAltDeviceLinkingApi'),
    Base64Tools: require('WABase64'),
    RegistrationUtils: Object.assign({},
      require('WAWebCompanionRegClientUtils'),
      require('WAWebAdvSignatureApi'),
      require('WAWebUserPrefsInfoStore'),
      require('WAWebSignalStoreApi')),
  };
}
