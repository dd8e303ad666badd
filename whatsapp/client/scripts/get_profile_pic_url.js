async (contactId) => {
  const wid = window.Store.WidFactory.createWid(contactId);
  try {
    return window.compareWwebVersions(window.Debug.VERSION, '<', '2.3000.0')
      ? await window.Store.ProfilePic.profilePicFind(wid)
      : await window.Store.ProfilePic.requestProfilePicFromServer(wid);
  } catch (error) {
    if (error.name === 'ServerStatusCodeError') return null;
    throw error;
  }
}
