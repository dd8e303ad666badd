async (messageId) => {
  const message = await window.WWebJS.getMessageById(messageId);
  if (!message || !message.mediaData) return null;
  if (message.mediaData.mediaStage !== 'RESOLVED') {
    await message.downloadMedia({ downloadEvenIfExpensive: true, rmrReason: 1 });
  }
  const stage = message.mediaData.mediaStage;
  if (stage.includes('ERROR') || stage === 'FETCHING') return null;
  try {
    const bytes = await window.Store.DownloadManager.downloadAndMaybeDecrypt({
      directPath: message.directPath,
      encFilehash: message.encFilehash,
      filehash: message.filehash,
      mediaKey: message.mediaKey,
      mediaKeyTimestamp: message.mediaKeyTimestamp,
      type: message.type,
      signal: new AbortController().signal,
    });
    return {
      data: await window.WWebJS.arrayBufferToBase64Async(bytes),
      mimetype: message.mimetype,
      filename: message.filename,
      filesize: message.size,
    };
  } catch (error) {
    if (error.status === 404) return null;
    throw error;
  }
}
