async (messageId) => {
  const reactions = await window.Store.Reactions.find(messageId);
  if (!reactions || !reactions.reactions.length) return null;
  return reactions.reactions.serialize();
}
