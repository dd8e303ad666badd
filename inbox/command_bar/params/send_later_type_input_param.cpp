/*
 * Builds the two send-later choices once, in the constructor, and answers each fetch with that
 * same list, whatever the query.
 */
#include "inbox/command_bar/params/send_later_type_input_param.h"

namespace lumra::inbox {

SendLaterTypeInputParam::SendLaterTypeInputParam(QString prompt,
                                                 const CommandInputParam& parentParam,
                                                 core::SendLaterMessageType defaultType)
    : TypedCommandInputParam(std::move(prompt)), _parentParam(parentParam) {
  for (const auto type :
       {core::SendLaterMessageType::regardless, core::SendLaterMessageType::ifNoReply}) {
    auto suggestion = std::make_shared<SendLaterTypeSuggestion>(type);
    // Shares the object that goes into the list, so the default is itself a listed suggestion;
    // this must come before the move below, which empties `suggestion`.
    if (type == defaultType) _defaultSuggestion = suggestion;
    _suggestions.push_back(std::move(suggestion));
  }
}

QCoro::Task<SuggestionList> SendLaterTypeInputParam::suggestionsFetcher(QString) {
  co_return SuggestionList(_suggestions);  // a copy: co_return would move the member out
}

}  // namespace lumra::inbox
