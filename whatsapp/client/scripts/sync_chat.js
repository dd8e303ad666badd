async (chatId) => {
  const chat = await window.WWebJS.getChat(chatId, { getAsModel: false });
  if (chat?.endOfHistoryTransferType !== 0) return false;
  await window.Store.HistorySync.sendPeerDataOperationRequest(3, { chatId: chat.id });
  return true;
}
