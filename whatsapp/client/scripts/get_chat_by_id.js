async (chatId) => window.WWebJS.getChat(chatId)
