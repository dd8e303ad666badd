async (chatId, sendId) => window.WWebJS.settleSend(chatId, sendId)
