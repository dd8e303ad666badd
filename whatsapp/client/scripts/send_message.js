async (chatId, content, options = {}, sendSeen = false, sendId = undefined) =>
  window.WWebJS.sendOnce(chatId, content, options, sendSeen, sendId)
