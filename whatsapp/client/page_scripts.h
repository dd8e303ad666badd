#pragma once

#include <QString>

namespace lumra::whatsapp {

// The scripts evaluated in the WhatsApp web page, each one JavaScript function.
enum class PageScript {
  authStore,
  signInState,
  qr,
  authListeners,
  injectedTest,
  store,
  wwebjs,
  eventListeners,
  me,
  signOut,
  // One per operation of the client.
  getChats,
  getChatById,
  getMessages,
  syncChat,
  sendMessage,
  settleSend,
  sendSeen,
  muteChat,
  getRepliedMessage,
  getReactions,
  sendReaction,
  getContactById,
  getContactAbout,
  getProfilePicUrl,
  createGroup,
  getWidByPhoneNumber,
  getChatIdWithExactParticipantIds,
  downloadMedia,
};

// The script's text, compiled into the program.
QString pageScript(PageScript script);

}  // namespace lumra::whatsapp
