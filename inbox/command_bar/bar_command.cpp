#include "inbox/command_bar/bar_command.h"

#include <algorithm>

#include "core/fire_and_forget.h"
#include "inbox/command_bar/initial_command_data_repository.h"

namespace lumra::inbox {

void BarCommand::init(InitialCommandDataRepository* initialCommandDataRepository) {
  if (_bound) throw core::StateError("The prefill context of " + title().toStdString() +
                                     " is bound already");
  _bound = true;
  _initialCommandDataRepository = initialCommandDataRepository;
}

SuggestionPtr BarCommand::valueOf(const CommandInputParam& param) const {
  const auto found = std::find_if(_selectedParams.begin(), _selectedParams.end(),
                                  [&](const auto& entry) { return entry.first.get() == &param; });
  return found == _selectedParams.end() ? nullptr : found->second;
}

bool BarCommand::paramExists(const CommandInputParam& param) const {
  return valueOf(param) != nullptr;
}

SecondaryCommandInputParam* BarCommand::getSecondaryParam(const CommandInputParam& param) {
  for (const auto& candidate : inputParams()) {
    auto* secondary = dynamic_cast<SecondaryCommandInputParam*>(candidate.get());
    if (secondary && &secondary->parentParam() == &param) return secondary;
  }
  return nullptr;
}

InputParamPtr BarCommand::firstParam() {
  const auto params = inputParams();
  return params.empty() ? nullptr : params.front();
}

BarCommand::ParamHolder& BarCommand::currentInputParam() {
  if (!_currentInputParam) _currentInputParam = std::make_unique<ParamHolder>(firstParam());
  return *_currentInputParam;
}

void BarCommand::setInputParam(SuggestionPtr suggestion) { apply(std::move(suggestion)); }

bool BarCommand::apply(SuggestionPtr suggestion) {
  const auto params = inputParams();
  const auto param = std::find_if(params.begin(), params.end(),
                                  [&](const auto& p) { return p->takesKindOf(*suggestion); });
  if (param == params.end())
    throw core::NotFoundError("No input param found for " + suggestion->kindName().toStdString());

  const auto stored = std::find_if(_selectedParams.begin(), _selectedParams.end(),
                                   [&](const auto& entry) { return entry.first == *param; });
  if (stored != _selectedParams.end()) {
    stored->second = suggestion;
  } else {
    _selectedParams.emplace_back(*param, suggestion);
  }
  SuggestionList values;
  for (const auto& entry : _selectedParams) values.push_back(entry.second);
  _selectedSuggestions.set(std::move(values));

  onInputParamSelected(**param);

  const auto now = inputParams();
  const auto missing = std::find_if(now.begin(), now.end(),
                                    [&](const auto& p) { return !paramExists(*p); });
  if (missing == now.end()) {
    complete();
    return true;
  }
  currentInputParam().set(*missing);
  return false;
}

bool BarCommand::prefillParams() {
  if (!canPrefill() || !_prefillEnabled) return false;
  for (const auto& param : inputParams()) {
    if (paramExists(*param) || !_initialCommandDataRepository) continue;
    if (auto value = _initialCommandDataRepository->getPrefilledParam(*param)) {
      if (apply(std::move(value))) return true;
    }
  }
  return false;
}

bool BarCommand::allParamsHaveValues() {
  const auto params = inputParams();
  return std::all_of(params.begin(), params.end(),
                     [&](const auto& param) { return paramExists(*param); });
}

bool BarCommand::runIfPossible() {
  if (prefillParams()) return true;
  if (!allParamsHaveValues()) return false;
  complete();
  return true;
}

void BarCommand::complete() {
  core::fireAndForget(runAction(), "command " + title().toStdString());
  runCompletedCallbacks();
  dispose();
}

BarCommand::CallbackId BarCommand::addCompletedCallback(CompletedCallback callback) {
  if (_runningCallbacks) throw core::StateError("Completion callbacks are running");
  const auto id = _nextCallbackId++;
  _completedCallbacks.emplace_back(id, std::move(callback));
  return id;
}

void BarCommand::removeCompletedCallback(CallbackId id) {
  if (_runningCallbacks) throw core::StateError("Completion callbacks are running");
  std::erase_if(_completedCallbacks, [id](const auto& entry) { return entry.first == id; });
}

void BarCommand::runCompletedCallbacks() {
  _runningCallbacks = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{_runningCallbacks};
  for (const auto& entry : _completedCallbacks) entry.second();
  _completedCallbacks.clear();
}

void BarCommand::dispose() {
  _currentInputParam = std::make_unique<ParamHolder>(firstParam());
  _selectedParams.clear();
  _selectedSuggestions.set({});
  _prefillEnabled = true;
}

}  // namespace lumra::inbox
