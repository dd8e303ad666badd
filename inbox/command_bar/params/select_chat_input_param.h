#pragma once

#include "core/aggregator/chat_modules_aggregator.h"
#include "inbox/command_bar/command_input_param.h"
#include "inbox/command_bar/suggestions.h"

namespace lumra::inbox {

// Asks for a chat among all messengers; prefilled with the focused chat unless that is a
// compose draft.
class SelectChatInputParam final : public TypedCommandInputParam<SelectChatSuggestion> {
 public:
  SelectChatInputParam(QString prompt, core::ChatModulesAggregator& aggregator)
      : TypedCommandInputParam(std::move(prompt)), _aggregator(aggregator) {}

  // The aggregator's search, in its order; the empty query lists the titled dialogs.
  QCoro::Task<SuggestionList> suggestionsFetcher(QString query) override;
  SuggestionPtr prefilledFrom(const InitialCommandDataRepository& data) const override;

 private:
  core::ChatModulesAggregator& _aggregator;
};

// One suggestion per dialog, in the given order.
SuggestionList chatSuggestions(const core::ChatModulesAggregator::DialogList& dialogs);

}  // namespace lumra::inbox
