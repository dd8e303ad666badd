async () => window.WWebJS.getChats()
