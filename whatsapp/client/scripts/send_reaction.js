async (messageId, reaction) => {
  if (!messageId) return null;
  const message = await window.WWebJS.getMessageById(messageId);
  if (!message) return null;
  await window.Store.sendReactionToMsg(message, reaction);
  return null;
}
