#pragma once

#include "features/participants/participants_repository.h"
#include "inbox/command_bar/command_input_param.h"
#include "inbox/command_bar/suggestions.h"

namespace lumra::inbox {

// Asks for a person; prefilled with the participant selected in the side panel.
class SelectParticipantInputParam final
    : public TypedCommandInputParam<SelectParticipantSuggestion> {
 public:
  SelectParticipantInputParam(QString prompt, features::ParticipantsRepository& participants)
      : TypedCommandInputParam(std::move(prompt)), _participants(participants) {}

  // Every person the directory holds now that matches the query, in its order.
  QCoro::Task<SuggestionList> suggestionsFetcher(QString query) override;
  SuggestionPtr prefilledFrom(const InitialCommandDataRepository& data) const override;

 private:
  features::ParticipantsRepository& _participants;
};

}  // namespace lumra::inbox
