async () => {
  // Before the first synchronisation (the QR screen) the store does not exist yet.
  if (typeof window.Store?.AppState?.logout === 'function') return window.Store.AppState.logout();
  return undefined;
}
