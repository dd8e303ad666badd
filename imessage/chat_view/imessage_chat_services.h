#pragma once

#include "conversation/chat/conversation_services.h"
#include "core/events/send_later_mode_hand_off.h"
#include "features/drafts/drafts_repository.h"

namespace lumra::imessage {

class IMessageDialogsAccess;

// What the iMessage chat view reads from the scopes; it owns none of it.
struct IMessageChatServices {
  conversation::ConversationServices& conversation;
  IMessageDialogsAccess& dialogs;
  features::DraftsRepository& drafts;
  // Brings the palette's send-later mode also to a view that opens after it was sent.
  core::SendLaterModeHandOff& sendLaterMode;
};

}  // namespace lumra::imessage
