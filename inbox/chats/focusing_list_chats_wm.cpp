/*
 * Keeps one dialog as the focused one and moves the focus through whatever list the callback
 * returns at that moment. The dialog itself is stored, not its row, so the row is looked up again
 * at each step and a reordered list does not shift the focus. A change of focus ends in
 * `setFocused`, which stores the dialog, informs the hooks and then starts the delayed hand-over
 * of the keyboard.
 */
#include "inbox/chats/focusing_list_chats_wm.h"

#include <QTimer>

#include "core/aggregator/dialog_lookup.h"

namespace lumra::inbox {

FocusingListChatsWm::FocusingListChatsWm(std::function<const DialogList&()> currentChatsList,
                                         Hooks hooks)
    : _currentChatsList(std::move(currentChatsList)), _hooks(std::move(hooks)) {}

int FocusingListChatsWm::focusedTileIndex() const {
  const auto& focused = _focusedDialog.value();
  return focused ? core::indexOfDialog(_currentChatsList(), focused->id()) : -1;
}

void FocusingListChatsWm::focusIndex(std::optional<int> index) {
  const auto& list = _currentChatsList();
  if (index && (*index < 0 || *index >= static_cast<int>(list.size()))) return;
  setFocused(index ? list[static_cast<std::size_t>(*index)] : nullptr);
}

void FocusingListChatsWm::setFocused(DialogPtr dialog) {
  _focusedDialog.set(std::move(dialog));
  notifyFocusedDialogChanged();
  // Clearing the focus hands nothing over, and while the search field has the keyboard it keeps
  // it, so the user can step through results and go on typing.
  if (!_focusedDialog.value() || !_hooks.appEvents) return;
  if (_hooks.searchHasFocus && _hooks.searchHasFocus()) return;
  auto* events = _hooks.appEvents;
  QTimer::singleShot(kFocusChatInputDelay, &_timers,
                     [events] { events->sendEvent(core::FocusChatInput{}); });
}

void FocusingListChatsWm::notifyFocusedDialogChanged() {
  const auto& focused = _focusedDialog.value();
  if (_hooks.notificationFilter) {
    _hooks.notificationFilter->setFocusedDialogId(focused ? std::optional(focused->id())
                                                          : std::nullopt);
  }
  if (_hooks.initialCommandData) _hooks.initialCommandData->dialog = focused;
}

void FocusingListChatsWm::focusFirstIfChatSelected() {
  // On an empty list index 0 is out of range, so the old focus stays.
  if (_focusedDialog.value()) focusIndex(0);
}

bool FocusingListChatsWm::fullyVisible(int index) const {
  return !_hooks.visibleFraction || _hooks.visibleFraction(index) >= 1.0;
}

void FocusingListChatsWm::focusNext() {
  const int current = focusedTileIndex();
  // With three rows, -1 moves to row 0 and row 2 stays put. The cast matters for an empty list:
  // the unsigned size minus 1 would wrap round, while here -1 < -1 is false.
  if (current < static_cast<int>(_currentChatsList().size()) - 1) focusIndex(current + 1);
  // Looked up again because the focus may not have moved; the last row is still scrolled into view
  // if it is cut off.
  const int focused = focusedTileIndex();
  if (focused >= 0 && !fullyVisible(focused) && _hooks.scrollTo)
    _hooks.scrollTo(focused, ScrollEdge::end);
}

void FocusingListChatsWm::focusPrevious() {
  const int current = focusedTileIndex();
  if (current < 1) {
    if (_hooks.focusSearch) _hooks.focusSearch();
    return;
  }
  focusIndex(current - 1);
  if (!fullyVisible(current - 1) && _hooks.scrollTo)
    _hooks.scrollTo(current - 1, ScrollEdge::start);
}

void FocusingListChatsWm::focusChatById(const core::UnifiedObjectId& dialogId) {
  if (const int listed = core::indexOfDialog(_currentChatsList(), dialogId); listed >= 0)
    return focusIndex(listed);
  if (!_hooks.allChats) return;
  // A dialog focused this way has no row, so the next Down starts at the first row and Up goes to
  // the search field.
  if (auto merged = core::dialogWithId(_hooks.allChats(), dialogId)) setFocused(std::move(merged));
}

}  // namespace lumra::inbox
