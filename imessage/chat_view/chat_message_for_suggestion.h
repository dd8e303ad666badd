#pragma once

#include <QCoroTask>

#include "features/chat_suggestions/chat_suggestion_models.h"
#include "imessage/chat_view/chat_item_state.h"

namespace lumra::core {
class AppLogger;
}
namespace lumra::features {
class ParticipantsRepository;
}

namespace lumra::imessage {

// A listed message as the suggestions backend reads it: the user's own as "0" and "Author",
// another sender as the person the directory knows, else by the handle's row id.
QCoro::Task<features::ChatMessageForSuggestionDto> getChatMessageForSuggestionDto(
    MessageChatItem item, features::ParticipantsRepository& people, core::AppLogger& logger);

}  // namespace lumra::imessage
