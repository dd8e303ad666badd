async (messageId) => {
  const message = await window.WWebJS.getMessageById(messageId);
  const quoted = message && window.Store.QuotedMsg.getQuotedMsgObj(message);
  return quoted ? window.WWebJS.getMessageModel(quoted) : null;
}
