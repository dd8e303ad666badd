#pragma once

#include <QKeyEvent>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "inbox/command_bar/bar_command.h"

namespace lumra::inbox {

// The chats page's keys: one action per key and modifiers; a later binding of the same keys
// replaces the earlier one.
class ChatsKeyBindings {
 public:
  using Action = std::function<void()>;

  void bind(Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeats, Action action);
  void bind(const CommandShortcutActivator& activator, Action action);
  // Runs the action bound to the event's keys; false when none is, or for a repeat of a key
  // that does not repeat.
  bool handle(const QKeyEvent& event) const;
  bool contains(Qt::Key key, Qt::KeyboardModifiers modifiers) const;

 private:
  struct Binding {
    bool repeats = false;
    Action action;
  };
  std::map<std::pair<int, int>, Binding> _bindings;
};

// What the page's keys do.
struct ChatsKeyActions {
  using Action = std::function<void()>;
  std::function<void(BarCommand&)> onCommandSelected;
  std::function<void(int index)> focusIndex;
  Action focusSearch;
  Action onEscapeTap;
  Action onEnterPressed;
  Action openNextFilter;
  Action openPreviousFilter;
  Action focusPrevious;
  Action focusNext;
  Action openCommandBar;
};

// In this order: every shortcut of the commands that have some, ⌘1 … ⌘9 and ⌘0 for the first
// ten rows, then the fixed keys (⌘/ replaces the ⌘/ of "Find chat").
ChatsKeyBindings buildChatsKeyBindings(const std::vector<BarCommand*>& commandsWithShortcuts,
                                       const ChatsKeyActions& actions);

}  // namespace lumra::inbox
