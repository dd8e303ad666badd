/*
 * Ties a fixed two-way choice to the parameter it belongs to, and hands out its list both directly
 * and through the usual fetch.
 */
#pragma once

#include "inbox/command_bar/command_input_param.h"
#include "inbox/command_bar/suggestions.h"

namespace lumra::inbox {

// The side choice of a send-later date: regardless or if no reply, whatever is typed.
class SendLaterTypeInputParam final : public TypedCommandInputParam<SendLaterTypeSuggestion>,
                                      public SecondaryCommandInputParam {
 public:
  SendLaterTypeInputParam(QString prompt, const CommandInputParam& parentParam,
                          core::SendLaterMessageType defaultType);

  QCoro::Task<SuggestionList> suggestionsFetcher(QString query) override;
  const CommandInputParam& parentParam() const override { return _parentParam; }
  SuggestionPtr defaultSuggestion() const override { return _defaultSuggestion; }
  // The same objects that `suggestionsFetcher` yields, available without awaiting.
  const SuggestionList& suggestions() const override { return _suggestions; }

 private:
  // Held by reference, so the parent parameter must outlive this one.
  const CommandInputParam& _parentParam;
  SuggestionList _suggestions;
  SuggestionPtr _defaultSuggestion;
};

}  // namespace lumra::inbox
