/*
 * Runs the palette's state from first keystroke to close. Without a selected command, the text
 * filters the command list; once one is picked, the text queries suggestions for the command's
 * current parameter, and each pick is handed to the command, which may move to another parameter
 * or complete. Each step gets a fresh suggestion load, and listeners are told once it is set up.
 * Completion asks the view to close through a hook, and dispose() then releases the command for
 * its next use.
 */
#include "inbox/command_bar/command_bar_view_wm.h"

#include <algorithm>

#include "inbox/command_bar/command_filter.h"

namespace lumra::inbox {

namespace {
std::vector<BarCommand*> allCommands(const CommandBarRepository& repository) {
  std::vector<BarCommand*> commands;
  for (const auto& command : repository.commands()) commands.push_back(command.get());
  return commands;
}
}  // namespace

CommandBarViewWm::CommandBarViewWm(CommandBarRepository& commandBarRepository,
                                   core::AppEventsRepository& appEvents,
                                   core::AnalyticsRepository& analytics, CommandBarViewHooks hooks)
    : _commandBarRepository(commandBarRepository),
      _appEvents(appEvents),
      _analytics(analytics),
      _hooks(std::move(hooks)),
      _filteredCommands(allCommands(commandBarRepository)) {}

CommandBarViewWm::~CommandBarViewWm() { dispose(); }

void CommandBarViewWm::init(BarCommand* initialCommand) {
  _analytics.openCommandBarEvent();
  if (initialCommand) selectCommand(*initialCommand);
}

void CommandBarViewWm::dispose() {
  // Both the view and the destructor call this, so the second call must do nothing.
  if (_disposed) return;
  _disposed = true;
  _paramSubscription.cancel();
  if (_suggestions) _suggestions->dispose();
  if (_selectedCommand) {
    // Commands outlive the palette, so a callback left behind would point to a destroyed object.
    // After completion it is already reset and there is nothing to remove.
    if (_completedCallback) _selectedCommand->removeCompletedCallback(*_completedCallback);
    _selectedCommand->dispose();
  }
  if (_focusSearchOnClose) _appEvents.sendEvent(core::FocusSearch());
}

void CommandBarViewWm::setText(const QString& text) {
  // Stops the echo from the input field. It also means that clearing an already empty text
  // triggers nothing, which is why onInputParamChanged() calls onTextInputChanged() itself.
  if (_text.value() == text) return;
  _text.set(text);
  onTextInputChanged();
}

CommandInputParam* CommandBarViewWm::currentInputParam() const {
  return _selectedCommand ? _selectedCommand->currentInputParam().value().get() : nullptr;
}

SecondaryCommandInputParam* CommandBarViewWm::currentSecondaryInputParam() const {
  auto* param = currentInputParam();
  return param ? _selectedCommand->getSecondaryParam(*param) : nullptr;
}

int CommandBarViewWm::rowCount() const {
  if (!_selectedCommand) return static_cast<int>(_filteredCommands.value().size());
  // Rows exist only once data is there; while loading or after a failure the count is 0, which
  // keeps callers from reading missing data.
  if (!_suggestions || !_suggestions->data()) return 0;
  return static_cast<int>(_suggestions->data()->size());
}

void CommandBarViewWm::onTextInputChanged() {
  const auto& text = _text.value();
  if (text.trimmed() == QLatin1String("/")) {
    // Only remembered here; dispose() sends the event, when the palette is going away.
    _focusSearchOnClose = true;
    _hooks.close();
    return;
  }
  if (_hooks.scrollToTop) _hooks.scrollToTop();
  // Typing moves rows under a resting pointer, which must not take the focus from the first row.
  _pointerFocusEnabled.set(false);
  _focusedTileIndex.set(0);
  if (!_selectedCommand) {
    std::vector<BarCommand*> matching;
    // Starts from the full list rather than the last matches, so deleting a letter brings commands
    // back.
    for (auto* command : allCommands(_commandBarRepository))
      if (commandMatches(*command, text)) matching.push_back(command);
    _filteredCommands.set(std::move(matching));
    return;
  }
  reloadSuggestions(text);
}

void CommandBarViewWm::reloadSuggestions(const QString& query) {
  auto* param = currentInputParam();
  if (!_suggestions || !param) return;
  _suggestions->reload([param, query] { return param->suggestionsFetcher(query); });
}

void CommandBarViewWm::selectCommand(BarCommand& command) {
  _selectedCommand = &command;
  _focusedTileIndex.set(0);
  setText(QString());
  // Sets up the step the command is already at; the subscription below handles the later ones.
  onInputParamChanged();
  _paramSubscription =
      command.currentInputParam().listen([this](const InputParamPtr&) { onInputParamChanged(); });
  _completedCallback = command.addCompletedCallback([this] { onComplete(); });
  // Must follow the callback's registration, because a command that needs no input can complete
  // inside this call.
  command.runIfPossible();
  // A command that completed at once closed the palette or put another dialog in its place
  // (the settings), which has the keyboard focus by now.
  if (_completedCallback && _hooks.focusInput) _hooks.focusInput();
}

void CommandBarViewWm::onInputParamChanged() {
  if (_suggestions) _suggestions->dispose();
  _suggestions = std::make_unique<SuggestionsLoad>();
  auto* param = currentInputParam();
  // With no parameter to ask for, the fresh load stays empty and the row count is 0. Listeners are
  // still told, so that they let go of the previous load.
  if (!param) {
    _stepChanged.notifyListeners();
    return;
  }
  auto* secondary = _selectedCommand->getSecondaryParam(*param);
  _secondarySuggestion.set(secondary ? secondary->defaultSuggestion() : nullptr);
  _prompt.set(param->prompt());
  _focusedTileIndex.set(0);
  reloadSuggestions(QString());
  if (_hooks.focusInput) _hooks.focusInput();
  onTextInputChanged();
  // Comes last so that listeners find prompt, side value and load all belonging to the new step.
  _stepChanged.notifyListeners();
}

// Taken by value because clearing the text starts a reload, which may drop the list the suggestion
// came from.
void CommandBarViewWm::selectCommandInputSuggestion(SuggestionPtr suggestion) {
  if (!_selectedCommand) return;
  setText(QString());
  // The side value goes in first, while the current parameter is still the one it belongs to; the
  // main value may move the command on.
  if (currentSecondaryInputParam() && _secondarySuggestion.value())
    _selectedCommand->setInputParam(_secondarySuggestion.value());
  _selectedCommand->setInputParam(std::move(suggestion));
  _focusedTileIndex.set(0);
}

void CommandBarViewWm::selectSecondarySuggestion(SuggestionPtr suggestion) {
  if (suggestion) _secondarySuggestion.set(std::move(suggestion));
}

void CommandBarViewWm::selectFocusedTile() { pickTile(_focusedTileIndex.value(), true); }

void CommandBarViewWm::onTileClicked(int index) { pickTile(index, false); }

void CommandBarViewWm::pickTile(int index, bool recordSelection) {
  if (!_selectedCommand) {
    const auto& commands = _filteredCommands.value();
    // Also covers Enter when nothing matches: the index is 0 and the list is empty.
    if (index < 0 || index >= static_cast<int>(commands.size())) return;
    auto* command = commands[index];
    if (recordSelection) _analytics.commandSelectedInCommandBarEvent(command->title());
    selectCommand(*command);
    return;
  }
  if (!_suggestions || !_suggestions->data()) return;
  const auto& suggestions = *_suggestions->data();
  if (index < 0 || index >= static_cast<int>(suggestions.size())) return;
  selectCommandInputSuggestion(suggestions[index]);
}

void CommandBarViewWm::moveFocus(int by) {
  _pointerFocusEnabled.set(false);
  const int count = rowCount();
  // With no rows the upper bound below would be -1, and std::clamp needs its bounds in order.
  if (count == 0) return;
  // The focus stops at the ends instead of wrapping: with 5 rows, one step down from row 4 clamps
  // 5 back to 4.
  const int index = std::clamp(_focusedTileIndex.value() + by, 0, count - 1);
  _focusedTileIndex.set(index);
  // A row that is partly hidden or was never reported is scrolled into view, at the bottom when
  // moving down and at the top when moving up.
  const auto fraction = _visibleFractions.find(index);
  if ((fraction == _visibleFractions.end() || fraction->second < 1) && _hooks.scrollToRow)
    _hooks.scrollToRow(index, by > 0);
}

void CommandBarViewWm::focusNext() { moveFocus(1); }
void CommandBarViewWm::focusPrevious() { moveFocus(-1); }

void CommandBarViewWm::focusIndex(int index) {
  // Ignored while the keyboard leads, until a real mouse move turns the pointer back on.
  if (_pointerFocusEnabled.value() && index != _focusedTileIndex.value())
    _focusedTileIndex.set(index);
}

void CommandBarViewWm::onMouseMove() { _pointerFocusEnabled.set(true); }

void CommandBarViewWm::onTileVisibilityChanged(int index, double fraction) {
  _visibleFractions[index] = fraction;
}

void CommandBarViewWm::onComplete() {
  _analytics.completedCommandByCommandBarEvent(
      _selectedCommand ? std::optional(_selectedCommand->title()) : std::nullopt);
  _paramSubscription.cancel();
  // An empty callback marks the command as completed: selectCommand() then leaves the focus alone.
  // `_selectedCommand` stays set so that dispose() can still release it.
  _completedCallback.reset();
  _hooks.close();
}

}  // namespace lumra::inbox
