/*
 * Sends the event that selects a participant for the panel, provided the sender is a participant
 * whose messenger id resolves to a known one.
 */
#include "conversation/messages/author/author_press.h"

namespace lumra::conversation {

void showAuthorInPanel(MessageRowServices& services, const core::MessageSender& sender) {
  const auto* person = std::get_if<core::MessageParticipantSender>(&sender);
  if (!person) return;
  if (const auto id = services.participants.getParticipantIdByMessengerParticipantId(
          person->messengerParticipantId))
    services.appEvents.sendEvent(core::SelectParticipantToShowInPanel(*id));
}

}  // namespace lumra::conversation
