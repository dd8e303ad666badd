/*
 * Offers the directory's people that match the typed text, and turns the participant in the
 * initial command data, if there is one, into the prefilled choice.
 */
#include "inbox/command_bar/params/select_participant_input_param.h"

#include "inbox/command_bar/initial_command_data_repository.h"

namespace lumra::inbox {

QCoro::Task<SuggestionList> SelectParticipantInputParam::suggestionsFetcher(QString query) {
  SuggestionList suggestions;
  for (const auto& participant : _participants.participants().values())
    if (participant.matchesQuery(query))
      suggestions.push_back(std::make_shared<SelectParticipantSuggestion>(participant));
  co_return suggestions;
}

SuggestionPtr SelectParticipantInputParam::prefilledFrom(
    const InitialCommandDataRepository& data) const {
  if (!data.participant) return nullptr;
  // The suggestion holds its own copy, so it does not depend on `data` afterwards.
  return std::make_shared<SelectParticipantSuggestion>(*data.participant);
}

}  // namespace lumra::inbox
