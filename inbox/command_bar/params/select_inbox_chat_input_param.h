#pragma once

#include "core/aggregator/chat_modules_aggregator.h"
#include "features/split_inboxes/split_inboxes_repository.h"
#include "inbox/command_bar/command_input_param.h"
#include "inbox/command_bar/suggestions.h"

namespace lumra::inbox {

// Asks for a chat of one split inbox; never prefilled.
class SelectInboxChatInputParam final : public TypedCommandInputParam<SelectChatSuggestion> {
 public:
  SelectInboxChatInputParam(QString prompt, core::ChatModulesAggregator& aggregator,
                            features::SplitInboxesRepository& splitInboxes,
                            features::SplitInboxModel splitInbox)
      : TypedCommandInputParam(std::move(prompt)),
        _aggregator(aggregator),
        _splitInboxes(splitInboxes),
        _splitInbox(std::move(splitInbox)) {}

  // The search's dialogs, in its order, that are members of the inbox as loaded now.
  QCoro::Task<SuggestionList> suggestionsFetcher(QString query) override;

 private:
  core::ChatModulesAggregator& _aggregator;
  features::SplitInboxesRepository& _splitInboxes;
  features::SplitInboxModel _splitInbox;
};

}  // namespace lumra::inbox
