#pragma once

#include "inbox/command_bar/command_input_param.h"
#include "inbox/command_bar/suggestions.h"

namespace lumra::inbox {

// Asks for free text, offered back behind `prefix`; never prefilled.
class StringInputParam final : public TypedCommandInputParam<StringInputSuggestion> {
 public:
  StringInputParam(QString prompt, QString prefix)
      : TypedCommandInputParam(std::move(prompt)), _prefix(std::move(prefix)) {}

  // Nothing for blank text, else one suggestion with the trimmed text.
  QCoro::Task<SuggestionList> suggestionsFetcher(QString query) override;

 private:
  QString _prefix;
};

}  // namespace lumra::inbox
