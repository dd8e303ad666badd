() => {
  const { AppState, Cmd, OfflineMessageHandler } = window.AuthStore;
  AppState.on('change:state', (_socket, state) => {
    window.onAuthAppStateChangedEvent(state);
  });
  AppState.on('change:hasSynced', () => {
    window.onAppStateHasSyncedEvent();
  });
  Cmd.on('offline_progress_update', () => {
    window.onOfflineProgressUpdateEvent(OfflineMessageHandler.getOfflineDeliveryProgress());
  });
  Cmd.on('logout', async () => {
    await window.onLogoutEvent();
  });
}
