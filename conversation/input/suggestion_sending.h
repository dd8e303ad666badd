#pragma once

#include <QString>
#include <vector>

#include "conversation/chat/conversation_services.h"
#include "features/chat_suggestions/chat_suggestion_models.h"

namespace lumra::conversation {

// A reply suggestion pressed in a chat view: recorded as the one chosen among `shown` and as a
// message sent, then its text goes to the dialog without waiting for the send.
void sendPressedSuggestion(ConversationServices& services, core::MessengerId messenger,
                           const core::UnifiedObjectId& dialogId, bool isPersonal,
                           const std::vector<features::ChatMessageSuggestionDto>& shown,
                           const features::ChatMessageSuggestionDto& suggestion);

}  // namespace lumra::conversation
