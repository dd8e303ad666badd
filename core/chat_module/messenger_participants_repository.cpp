#include "core/chat_module/messenger_participants_repository.h"

#include "core/chat_module/participants_list_state.h"

namespace lumra::core {

MessengerParticipantsRepository::~MessengerParticipantsRepository() {
  MessengerParticipantsRepository::clearData();
}

std::shared_ptr<ParticipantsListState> MessengerParticipantsRepository::getParticipantsListState(
    const UnifiedObjectId& dialogId) {
  auto& state = _listStates[dialogId];
  if (!state) state = std::make_shared<ParticipantsListState>(dialogId, *this);
  return state;
}

void MessengerParticipantsRepository::clearData() {
  // Taken out first: a listener of a disposed state may ask for a new one.
  const auto states = std::exchange(_listStates, {});
  for (const auto& [dialogId, state] : states) state->dispose();
}

}  // namespace lumra::core
