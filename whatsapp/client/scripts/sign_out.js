async () => {
  if (typeof window.Store.AppState.logout === 'function') return window.Store.AppState.logout();
  return undefined;
}
