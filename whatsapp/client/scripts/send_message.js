async (chatId, content, options = {}, sendSeen = false) => {
  const chat = await window.WWebJS.getChat(chatId, { getAsModel: false });
  if (!chat) return null;
  if (sendSeen) await window.WWebJS.sendSeen(chatId);
  const message = await window.WWebJS.sendMessage(chat, content, options);
  return message ? window.WWebJS.getMessageModel(message) : null;
}
