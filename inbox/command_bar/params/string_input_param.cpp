/*
 * Makes the typed text its own suggestion; the prefix only labels it, as `text` is kept apart.
 */
#include "inbox/command_bar/params/string_input_param.h"

namespace lumra::inbox {

QCoro::Task<SuggestionList> StringInputParam::suggestionsFetcher(QString query) {
  const auto text = query.trimmed();
  if (text.isEmpty()) co_return SuggestionList{};
  co_return SuggestionList{std::make_shared<StringInputSuggestion>(_prefix, text)};
}

}  // namespace lumra::inbox
