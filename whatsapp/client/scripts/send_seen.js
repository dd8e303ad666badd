async (chatId) => window.WWebJS.sendSeen(chatId)
