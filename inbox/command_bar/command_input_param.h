#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <typeinfo>

#include "inbox/command_bar/command_input_suggestion.h"

namespace lumra::inbox {

class InitialCommandDataRepository;

// One question a command asks; answered by picking one of the suggestions it fetches for the
// typed query.
class CommandInputParam {
 public:
  explicit CommandInputParam(QString prompt) : _prompt(std::move(prompt)) {}
  virtual ~CommandInputParam() = default;
  CommandInputParam(const CommandInputParam&) = delete;
  CommandInputParam& operator=(const CommandInputParam&) = delete;

  // The input's hint while this parameter is asked for.
  const QString& prompt() const { return _prompt; }

  virtual QCoro::Task<SuggestionList> suggestionsFetcher(QString query) = 0;
  // Whether `suggestion` is exactly of this parameter's suggestion kind.
  virtual bool takesKindOf(const CommandInputSuggestion& suggestion) const = 0;
  // The value the prefill context offers for this parameter; most kinds never prefill.
  virtual SuggestionPtr prefilledFrom(const InitialCommandDataRepository&) const {
    return nullptr;
  }

 private:
  QString _prompt;
};

using InputParamPtr = std::shared_ptr<CommandInputParam>;

// A parameter whose suggestions are of kind S.
template <typename S>
class TypedCommandInputParam : public CommandInputParam {
 public:
  using Suggestion = S;
  using CommandInputParam::CommandInputParam;

  bool takesKindOf(const CommandInputSuggestion& suggestion) const override {
    return typeid(suggestion) == typeid(S);
  }
};

// A side choice shown next to `parentParam` instead of as a step of its own: a fixed list,
// one of them preselected.
class SecondaryCommandInputParam {
 public:
  virtual ~SecondaryCommandInputParam() = default;
  virtual const CommandInputParam& parentParam() const = 0;
  virtual SuggestionPtr defaultSuggestion() const = 0;
  virtual const SuggestionList& suggestions() const = 0;
};

}  // namespace lumra::inbox
