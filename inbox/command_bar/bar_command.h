#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/assets/asset_images.h"
#include "core/errors.h"
#include "core/observable.h"
#include "inbox/command_bar/command_icon.h"
#include "inbox/command_bar/command_input_param.h"
#include "inbox/command_bar/command_shortcut.h"

namespace lumra::inbox {

class InitialCommandDataRepository;

// A named action of the palette with an ordered list of parameters. Each parameter is filled by
// one chosen suggestion; once every parameter holds one, the command starts its action without
// waiting for it, runs the completion callbacks and resets itself, all in the call that gave the
// last value. The action's failures go to the uncaught-error handler. GUI thread only.
class BarCommand {
 public:
  using CompletedCallback = std::function<void()>;
  using CallbackId = int;
  using ParamHolder = core::ValueNotifier<InputParamPtr>;

  BarCommand() = default;
  virtual ~BarCommand() = default;
  BarCommand(const BarCommand&) = delete;
  BarCommand& operator=(const BarCommand&) = delete;

  virtual QString title() const = 0;
  // Matched by the palette's filter and shown instead of the title when they match.
  virtual QStringList alternativeTitles() const { return {}; }
  virtual std::vector<CommandShortcutActivator> shortcuts() const { return {}; }
  // At most one of the two.
  virtual std::optional<CommandIcon> icon() const { return std::nullopt; }
  virtual std::optional<core::SvgGenImage> svgIcon() const { return std::nullopt; }
  // Read afresh every time: a command may add a parameter once an earlier one has a value.
  virtual std::vector<InputParamPtr> inputParams() { return {}; }
  // Higher first in the registry.
  virtual int sortPriority() const { return 0; }
  virtual bool canPrefill() const { return true; }

  // Binds the prefill context once; null leaves the command without one.
  void init(InitialCommandDataRepository* initialCommandDataRepository);

  // Prefills, then runs when every parameter has a value; true when the command ran.
  bool runIfPossible();
  // Stores a chosen value under the first parameter of its exact kind; runs the command when it
  // was the last one missing. NotFoundError when no parameter takes the kind.
  void setInputParam(SuggestionPtr suggestion);
  // The value chosen for `param`; StateError when it has none.
  template <typename Param>
  std::shared_ptr<const typename Param::Suggestion> getInputParam(const Param& param) const;
  bool paramExists(const CommandInputParam& param) const;
  // The side choice among `inputParams` shown next to `param`, or null.
  SecondaryCommandInputParam* getSecondaryParam(const CommandInputParam& param);

  // Removing or adding while the callbacks run is a StateError.
  CallbackId addCompletedCallback(CompletedCallback callback);
  void removeCompletedCallback(CallbackId id);
  void runCompletedCallbacks();

  // The parameter asked for now (null when there is none); a new holder after every reset.
  ParamHolder& currentInputParam();
  // The chosen values in the order their parameters first got one.
  core::ValueNotifier<SuggestionList>& selectedSuggestions() { return _selectedSuggestions; }
  bool prefillEnabled() const { return _prefillEnabled; }
  // No prefill until the next reset: for callers that supply the values themselves.
  void disablePrefillParamsForNextRun() { _prefillEnabled = false; }

  // The reset: back to the first parameter, no values, prefill on. Callbacks stay.
  void dispose();

 protected:
  // The effect; reads every chosen value before its first suspension.
  virtual QCoro::Task<> runAction() = 0;
  // Called after `param` got its value.
  virtual void onInputParamSelected(const CommandInputParam& param) { (void)param; }

 private:
  SuggestionPtr valueOf(const CommandInputParam& param) const;
  // Gives the value; true when it completed (and so ran and reset) the command.
  bool apply(SuggestionPtr suggestion);
  // True when a prefilled value completed the command.
  bool prefillParams();
  bool allParamsHaveValues();
  void complete();
  InputParamPtr firstParam();

  InitialCommandDataRepository* _initialCommandDataRepository = nullptr;
  bool _bound = false;
  bool _prefillEnabled = true;
  std::vector<std::pair<CallbackId, CompletedCallback>> _completedCallbacks;
  CallbackId _nextCallbackId = 0;
  bool _runningCallbacks = false;
  std::unique_ptr<ParamHolder> _currentInputParam;
  std::vector<std::pair<InputParamPtr, SuggestionPtr>> _selectedParams;
  core::ValueNotifier<SuggestionList> _selectedSuggestions;
};

template <typename Param>
std::shared_ptr<const typename Param::Suggestion> BarCommand::getInputParam(
    const Param& param) const {
  auto value = valueOf(param);
  if (!value) throw core::StateError("No value for " + param.prompt().toStdString());
  return std::static_pointer_cast<const typename Param::Suggestion>(value);
}

}  // namespace lumra::inbox
