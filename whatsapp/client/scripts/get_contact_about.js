async (contactId) => {
  const wid = window.Store.WidFactory.createWid(contactId);
  return window.Store.StatusUtils.getStatus(wid);
}
