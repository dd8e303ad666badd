/*
 * Records a pressed suggestion in analytics and then starts sending its text, without reporting a
 * result to the caller.
 */
#include "conversation/input/suggestion_sending.h"

#include "core/fire_and_forget.h"

namespace lumra::conversation {

void sendPressedSuggestion(ConversationServices& services, core::MessengerId messenger,
                           const core::UnifiedObjectId& dialogId, bool isPersonal,
                           const std::vector<features::ChatMessageSuggestionDto>& shown,
                           const features::ChatMessageSuggestionDto& suggestion) {
  // Analytics gets the texts of all suggestions on show, in their order, next to the chosen one.
  std::vector<QString> texts;
  texts.reserve(shown.size());
  for (const auto& entry : shown) texts.push_back(entry.messageText);
  // Both events are recorded before the send starts, so they do not depend on its outcome.
  services.analytics.sendGeneratedMessageEvent(messenger, isPersonal, texts, suggestion.messageText);
  services.analytics.messageSentEvent(messenger);
  core::fireAndForget(services.aggregator.sendMessage(std::make_shared<const core::SendTextMessageDTO>(
                          dialogId, suggestion.messageText)),
                      "sending a reply suggestion");
}

}  // namespace lumra::conversation
