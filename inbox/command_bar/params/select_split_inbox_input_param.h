#pragma once

#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/command_bar/command_input_param.h"
#include "inbox/command_bar/suggestions.h"

namespace lumra::inbox {

// Asks for a split inbox; prefilled with the inbox of the selected tab.
class SelectSplitInboxInputParam final
    : public TypedCommandInputParam<SelectSplitInboxSuggestion> {
 public:
  SelectSplitInboxInputParam(QString prompt, features::SplitInboxesRepository& splitInboxes)
      : TypedCommandInputParam(std::move(prompt)), _splitInboxes(splitInboxes) {}

  // The loaded inboxes whose name contains the query, ignoring case, in the repository's order.
  QCoro::Task<SuggestionList> suggestionsFetcher(QString query) override;
  SuggestionPtr prefilledFrom(const InitialCommandDataRepository& data) const override;

 private:
  features::SplitInboxesRepository& _splitInboxes;
};

}  // namespace lumra::inbox
