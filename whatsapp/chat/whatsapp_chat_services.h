#pragma once

#include "conversation/chat/conversation_services.h"

namespace lumra::features {
class DraftsRepository;
}

namespace lumra::whatsapp {

// What a WhatsApp chat page reads from the scopes beyond the conversation screens' services.
struct WhatsappChatServices {
  conversation::ConversationServices& conversation;
  features::DraftsRepository& drafts;
};

}  // namespace lumra::whatsapp
