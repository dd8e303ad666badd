async (participantIds) => window.WWebJS.getChatIdWithExactParticipantIds(participantIds)
