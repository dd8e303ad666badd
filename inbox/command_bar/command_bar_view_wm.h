#pragma once

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "core/analytics/analytics_repository.h"
#include "core/events/app_events_repository.h"
#include "core/observable.h"
#include "inbox/command_bar/command_bar_repository.h"
#include "inbox/command_bar/suggestions_load.h"

namespace lumra::inbox {

// What the palette's logic asks of its page.
struct CommandBarViewHooks {
  // Closes the palette after the current event (never from inside a command's callbacks).
  std::function<void()> close;
  std::function<void()> focusInput;
  std::function<void()> scrollToTop;
  // Scrolls so that the row touches the bottom edge (`toBottom`) or the top edge of the list.
  std::function<void(int row, bool toBottom)> scrollToRow;
};

// The command palette's state and logic: command mode filters the registry's commands by the
// typed text; once a command is picked, parameter mode lists the suggestions of the parameter
// it asks for until the command completes. GUI thread only.
class CommandBarViewWm {
 public:
  static constexpr char kDefaultPrompt[] = "Type a command or press “/” to search";

  CommandBarViewWm(CommandBarRepository& commandBarRepository, core::AppEventsRepository& appEvents,
                   core::AnalyticsRepository& analytics, CommandBarViewHooks hooks);
  ~CommandBarViewWm();
  CommandBarViewWm(const CommandBarViewWm&) = delete;
  CommandBarViewWm& operator=(const CommandBarViewWm&) = delete;

  // Opening: records the event and picks `initialCommand` when there is one.
  void init(BarCommand* initialCommand);
  // Esc, ⌘K or a click outside the card.
  void close() { _hooks.close(); }
  // Closing: a half-filled command starts afresh next time; "/" then focuses the chats search.
  void dispose();

  // The text input's content; every change runs the text step.
  core::ValueNotifier<QString>& text() { return _text; }
  void setText(const QString& text);

  const std::optional<QString>& prompt() const { return _prompt.value(); }
  core::ValueNotifier<std::optional<QString>>& promptNotifier() { return _prompt; }
  BarCommand* selectedCommand() const { return _selectedCommand; }
  core::ValueNotifier<std::vector<BarCommand*>>& filteredCommands() { return _filteredCommands; }
  core::ValueNotifier<int>& focusedTileIndex() { return _focusedTileIndex; }
  core::ValueNotifier<bool>& pointerFocusEnabled() { return _pointerFocusEnabled; }
  core::ValueNotifier<SuggestionPtr>& secondarySuggestion() { return _secondarySuggestion; }
  // The current step's suggestions; null until a command is picked.
  SuggestionsLoad* suggestions() const { return _suggestions.get(); }
  // Told whenever a new step replaces the suggestions load.
  core::ChangeNotifier& stepChanged() { return _stepChanged; }

  // The parameter asked for now, or null.
  CommandInputParam* currentInputParam() const;
  SecondaryCommandInputParam* currentSecondaryInputParam() const;

  void selectCommand(BarCommand& command);
  void selectCommandInputSuggestion(SuggestionPtr suggestion);
  void selectSecondarySuggestion(SuggestionPtr suggestion);
  // Enter.
  void selectFocusedTile();
  // A click picks the row like Enter, without recording a selection.
  void onTileClicked(int index);
  void focusNext();
  void focusPrevious();
  // Hover: moves the focus only while the pointer may.
  void focusIndex(int index);
  void onMouseMove();
  void onTileVisibilityChanged(int index, double fraction);
  // The number of rows shown: the filtered commands, or the loaded suggestions.
  int rowCount() const;

 private:
  void onTextInputChanged();
  void onInputParamChanged();
  void onComplete();
  void reloadSuggestions(const QString& query);
  void moveFocus(int by);
  void pickTile(int index, bool recordSelection);

  CommandBarRepository& _commandBarRepository;
  core::AppEventsRepository& _appEvents;
  core::AnalyticsRepository& _analytics;
  CommandBarViewHooks _hooks;

  core::ValueNotifier<QString> _text;
  core::ValueNotifier<std::optional<QString>> _prompt;
  BarCommand* _selectedCommand = nullptr;
  core::ValueNotifier<std::vector<BarCommand*>> _filteredCommands;
  core::ValueNotifier<int> _focusedTileIndex{0};
  core::ValueNotifier<bool> _pointerFocusEnabled{true};
  core::ValueNotifier<SuggestionPtr> _secondarySuggestion;
  std::unique_ptr<SuggestionsLoad> _suggestions;
  core::ChangeNotifier _stepChanged;
  std::map<int, double> _visibleFractions;
  core::Subscription _paramSubscription;
  std::optional<BarCommand::CallbackId> _completedCallback;
  bool _focusSearchOnClose = false;
  bool _disposed = false;
};

}  // namespace lumra::inbox
