/*
 * Maps key presses on the chats page to actions. buildChatsKeyBindings fills the table, first from
 * the commands' shortcuts and then with the page's own keys, and handle looks events up in it.
 * Both sides drop the keypad modifier and fold the two Enter keys into one, so a binding matches
 * from either part of the keyboard.
 */
#include "inbox/chats/chats_key_bindings.h"

namespace lumra::inbox {

namespace {

constexpr Qt::KeyboardModifiers kIgnored = Qt::KeypadModifier;

// Shift+Tab arrives as Backtab; the keypad's Enter is Enter too.
int normalisedKey(int key) {
  return key == Qt::Key_Enter ? Qt::Key_Return : key;
}

}  // namespace

void ChatsKeyBindings::bind(Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeats,
                            Action action) {
  _bindings[{normalisedKey(key), static_cast<int>(modifiers & ~kIgnored)}] =
      Binding{repeats, std::move(action)};
}

void ChatsKeyBindings::bind(const CommandShortcutActivator& activator, Action action) {
  bind(activator.trigger, activator.modifiers(), false, std::move(action));
}

bool ChatsKeyBindings::contains(Qt::Key key, Qt::KeyboardModifiers modifiers) const {
  return _bindings.contains({normalisedKey(key), static_cast<int>(modifiers & ~kIgnored)});
}

bool ChatsKeyBindings::handle(const QKeyEvent& event) const {
  const auto modifiers = event.modifiers() & ~kIgnored;
  // bind does not turn Shift+Tab into Backtab as this does, and Shift stays in the modifiers, so
  // the binding has to be made for Backtab with Shift.
  const int key = event.key() == Qt::Key_Tab && (modifiers & Qt::ShiftModifier)
                      ? Qt::Key_Backtab
                      : normalisedKey(event.key());
  const auto found = _bindings.find({key, static_cast<int>(modifiers)});
  if (found == _bindings.end()) return false;
  // A held key that may not repeat gets the same answer as an unbound one.
  if (event.isAutoRepeat() && !found->second.repeats) return false;
  found->second.action();
  return true;
}

// The command and row bindings refer to `actions` and the commands, which must outlive the
// returned table; the fixed keys copy their functions.
ChatsKeyBindings buildChatsKeyBindings(const std::vector<BarCommand*>& commandsWithShortcuts,
                                       const ChatsKeyActions& actions) {
  ChatsKeyBindings bindings;
  for (auto* command : commandsWithShortcuts) {
    for (const auto& activator : command->shortcuts())
      bindings.bind(activator, [&actions, command] { actions.onCommandSelected(*command); });
  }
  static constexpr Qt::Key kNumbers[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5,
                                         Qt::Key_6, Qt::Key_7, Qt::Key_8, Qt::Key_9, Qt::Key_0};
  // Indexes count from zero: the 1 key calls focusIndex(0), and the 0 key, last in the array,
  // calls focusIndex(9).
  for (int n = 0; n < 10; ++n)
    bindings.bind(kNumbers[n], kCommandModifier, false, [&actions, n] { actions.focusIndex(n); });
  bindings.bind(Qt::Key_Slash, kCommandModifier, false, actions.focusSearch);
  bindings.bind(Qt::Key_Escape, Qt::NoModifier, true, actions.onEscapeTap);
  bindings.bind(Qt::Key_Return, Qt::NoModifier, false, actions.onEnterPressed);
  bindings.bind(Qt::Key_Tab, Qt::NoModifier, true, actions.openNextFilter);
  bindings.bind(Qt::Key_Backtab, Qt::ShiftModifier, true, actions.openPreviousFilter);
  bindings.bind(Qt::Key_Up, Qt::NoModifier, true, actions.focusPrevious);
  bindings.bind(Qt::Key_Down, Qt::NoModifier, true, actions.focusNext);
  bindings.bind(Qt::Key_K, kCommandModifier, false, actions.openCommandBar);
  return bindings;
}

}  // namespace lumra::inbox
