#include "inbox/command_bar/params/select_chat_input_param.h"

#include "inbox/command_bar/initial_command_data_repository.h"

namespace lumra::inbox {

namespace {
// Compose drafts carry ids of this kind; they are not chats a command can act on yet.
constexpr char kComposeIdentifier[] = "compose";
}  // namespace

SuggestionList chatSuggestions(const core::ChatModulesAggregator::DialogList& dialogs) {
  SuggestionList suggestions;
  suggestions.reserve(dialogs.size());
  for (const auto& dialog : dialogs) suggestions.push_back(std::make_shared<SelectChatSuggestion>(dialog));
  return suggestions;
}

QCoro::Task<SuggestionList> SelectChatInputParam::suggestionsFetcher(QString query) {
  co_return chatSuggestions(co_await _aggregator.searchDialogs(std::move(query)));
}

SuggestionPtr SelectChatInputParam::prefilledFrom(const InitialCommandDataRepository& data) const {
  if (!data.dialog || data.dialog->id().identifier() == QLatin1String(kComposeIdentifier))
    return nullptr;
  return std::make_shared<SelectChatSuggestion>(data.dialog);
}

}  // namespace lumra::inbox
