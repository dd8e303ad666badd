async (chatId, { olderThanMessageId, newerThanMessageId, limit = 20 } = {}) => {
  const chat = await window.WWebJS.getChat(chatId, { getAsModel: false });
  if (!chat) return [];
  const keep = (message) => !message.isNotification;
  const newestFirst = (a, b) => b.t - a.t;
  const gathered = new Map();
  const gather = (messages) => {
    for (const message of messages.filter(keep)) gathered.set(message.id._serialized, message);
  };
  // The bounds apply to everything gathered so far; null while a bound is not among it.
  const bounded = () => {
    const sorted = [...gathered.values()].sort(newestFirst);
    let from = 0;
    let to = sorted.length;
    if (olderThanMessageId) {
      const at = sorted.findIndex((message) => message.id._serialized === olderThanMessageId);
      if (at < 0) return null;
      from = at + 1;
    }
    if (newerThanMessageId) {
      const at = sorted.findIndex((message) => message.id._serialized === newerThanMessageId);
      if (at < 0) return null;
      to = at;
    }
    return sorted.slice(from, Math.max(from, to));
  };
  gather(chat.msgs.getModelsArray());
  for (;;) {
    const page = bounded();
    // Earlier batches only add older messages: with both bounds found, those newer than the
    // newer bound are all in hand; without it, enough is the limit.
    if (page && (newerThanMessageId || page.length >= limit)) break;
    const loaded = await window.Store.ConversationMsgs.loadEarlierMsgs(chat);
    if (!loaded || !loaded.length) break;
    gather(loaded);
  }
  const page = bounded() ?? [];
  return page.slice(0, limit).map((message) => window.WWebJS.getMessageModel(message));
}
