/*
 * Describes one listed message for the suggestions request. An own message is complete with the
 * default names, while an incoming one first awaits a lookup of its sender.
 */
#include "imessage/chat_view/chat_message_for_suggestion.h"

#include "core/logging/app_logger.h"
#include "features/participants/participants_repository.h"

namespace lumra::imessage {

// The directory and the logger outlive every message list that calls this.
QCoro::Task<features::ChatMessageForSuggestionDto> getChatMessageForSuggestionDto(
    MessageChatItem item, features::ParticipantsRepository& people, core::AppLogger& logger) {
  // Refers into the by-value `item`, which lives in the coroutine frame and so outlasts the await.
  const auto& message = *item.message;
  const bool own = isOwnMessage(message);
  QString userId = QStringLiteral("0"), userName = QStringLiteral("Author");
  if (!own) {
    const auto handleText = QString::number(message.handleId);
    auto lookUp =
        people.getSavedParticipant(IMessageObjectId(message.handle ? message.handle->id : handleText));
    const auto person = co_await std::move(lookUp);
    if (person) {
      userId = QString::number(person->id);
      userName = person->displayName;
    } else {
      // A missing person is logged but does not fail the request: handle 42 becomes "42" as both
      // id and name.
      logger.w("participant not found for message: " + message.guid);
      userId = userName = handleText;
    }
  }
  co_return features::ChatMessageForSuggestionDto{
      .userId = userId,
      .userName = userName,
      .messageId = IMessageObjectId(message.guid),
      .messageText = message.universalText().value_or(QStringLiteral("Message")),
      .messageDate = item.date(),
      .isFromAuthor = own,
  };
}

}  // namespace lumra::imessage
