#pragma once

#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"

namespace lumra::conversation {

// A pressed author: the person's profile opens in the side panel when the people directory
// knows them; anyone else, and a person it does not know yet, opens nothing.
void showAuthorInPanel(MessageRowServices& services, const core::MessageSender& sender);

}  // namespace lumra::conversation
