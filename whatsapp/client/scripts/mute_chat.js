async (chatId, action, expiration) => {
  const chat = await window.WWebJS.getChat(chatId, { getAsModel: false });
  if (action === 'MUTE') {
    await chat.mute.mute({ expiration, sendDevice: true });
  } else {
    await chat.mute.unmute({ sendDevice: true });
  }
  return { isMuted: chat.mute.expiration !== 0, muteExpiration: chat.mute.expiration };
}
