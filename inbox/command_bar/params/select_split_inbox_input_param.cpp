/*
 * Filters the loaded split inboxes by name and wraps the one from the initial command data as the
 * prefilled choice.
 */
#include "inbox/command_bar/params/select_split_inbox_input_param.h"

#include "inbox/command_bar/initial_command_data_repository.h"

namespace lumra::inbox {

QCoro::Task<SuggestionList> SelectSplitInboxInputParam::suggestionsFetcher(QString query) {
  SuggestionList suggestions;
  // Nothing is offered until the inboxes are loaded; an empty query is contained in every name, so
  // it lists them all.
  if (const auto& inboxes = _splitInboxes.splitInboxes().data()) {
    for (const auto& inbox : *inboxes)
      if (inbox.name.contains(query, Qt::CaseInsensitive))
        suggestions.push_back(std::make_shared<SelectSplitInboxSuggestion>(inbox));
  }
  co_return suggestions;
}

SuggestionPtr SelectSplitInboxInputParam::prefilledFrom(
    const InitialCommandDataRepository& data) const {
  if (!data.splitInbox) return nullptr;
  return std::make_shared<SelectSplitInboxSuggestion>(*data.splitInbox);
}

}  // namespace lumra::inbox
