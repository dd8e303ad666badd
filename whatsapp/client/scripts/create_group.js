async (title, participantIds, { comment = '' } = {}) => {
  const Store = window.Store;
  const messageTimer = 0;
  const autoSendInviteV4 = true;
  const texts = {
    200: 'The participant was added successfully',
    403: 'The participant can be added by sending private invitation only',
    404: 'The phone number is not registered on WhatsApp',
  };
  const textOf = (status) => texts[status] ?? 'An unknown error occupied while adding a participant';
  const invited = [];
  const failed = [];
  for (const participantId of participantIds) {
    const wid = Store.WidFactory.createWid(participantId);
    const exists = await Store.QueryExist(wid);
    if (exists?.wid) invited.push(wid);
    else failed.push(participantId);
  }
  let created;
  try {
    created = await Store.GroupUtils.createGroup({
      memberAddMode: true,
      membershipApprovalMode: false,
      announce: true,
      ephemeralDuration: messageTimer,
      full: undefined,
      parentGroupId: undefined,
      restrict: true,
      thumb: undefined,
      title,
    }, invited);
  } catch (error) {
    return 'CreateGroupError: An unknown error occupied while creating a group';
  }
  const participants = {};
  for (const participant of created.participants) {
    const statusCode = participant.error ?? 200;
    let isInviteV4Sent = false;
    if (autoSendInviteV4 && statusCode === 403) {
      Store.Contact.gadd(participant.wid, { silent: true });
      const chat = Store.Chat.get(participant.wid) ?? (await Store.Chat.find(participant.wid));
      const sent = await Store.GroupInviteV4.sendGroupInviteMessage(chat, created.wid._serialized,
        created.subject, participant.invite_code, participant.invite_code_exp, comment,
        await window.WWebJS.getProfilePicThumbToBase64(created.wid));
      isInviteV4Sent = window.compareWwebVersions(window.Debug.VERSION, '<', '2.2335.6')
        ? sent === 'OK'
        : sent?.messageSendResult === 'OK';
    }
    participants[participant.wid._serialized] = {
      statusCode,
      message: textOf(statusCode),
      isGroupCreator: participant.type === 'superadmin',
      isInviteV4Sent,
    };
  }
  for (const participantId of failed) {
    participants[participantId] = {
      statusCode: 404, message: textOf(404), isGroupCreator: false, isInviteV4Sent: false,
    };
  }
  return { title, gid: created.wid, participants };
}
