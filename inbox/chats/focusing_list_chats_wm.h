#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

#include "core/events/app_events_repository.h"
#include "core/observable.h"
#include "features/notifications/notification_settings_writer.h"
#include "inbox/chats/dialog_order.h"
#include "inbox/command_bar/initial_command_data_repository.h"

namespace lumra::inbox {

// Which chat of the home screen has the focus (the right pane shows it) and how the arrow keys
// move it through the list. GUI thread only.
class FocusingListChatsWm {
 public:
  // The chat page opened on the right takes the keyboard this long after a focus change.
  static constexpr std::chrono::milliseconds kFocusChatInputDelay{20};

  enum class ScrollEdge { start, end };
  // What the focus reaches beyond the list; every member may be left empty.
  struct Hooks {
    core::AppEventsRepository* appEvents = nullptr;
    InitialCommandDataRepository* initialCommandData = nullptr;
    features::NotificationSettingsWriter* notificationFilter = nullptr;
    // The aggregator's merged dialogs, for a focus request of a chat the list does not show.
    std::function<const DialogList&()> allChats;
    std::function<bool()> searchHasFocus;
    std::function<void()> focusSearch;
    // How much of the row at `index` is visible (0 to 1), and scrolling it into view with the
    // given edge meeting the list's edge.
    std::function<double(int index)> visibleFraction;
    std::function<void(int index, ScrollEdge edge)> scrollTo;
  };

  // `currentChatsList`: the list the keyboard works on (the search results while searching).
  FocusingListChatsWm(std::function<const DialogList&()> currentChatsList, Hooks hooks);
  explicit FocusingListChatsWm(std::function<const DialogList&()> currentChatsList)
      : FocusingListChatsWm(std::move(currentChatsList), Hooks{}) {}

  core::ValueNotifier<DialogPtr>& focusedDialog() { return _focusedDialog; }
  // Position of the focused dialog in the current list; -1 when none or not listed.
  int focusedTileIndex() const;
  // Focuses the row at `index` of the current list (an index outside it does nothing), or
  // nothing when no index is given.
  void focusIndex(std::optional<int> index);
  void focusFirstIfChatSelected();
  // Down: the next row (the first with nothing focused), then into full view.
  void focusNext();
  // Up: the previous row; from the first row, or with nothing focused, the search field.
  void focusPrevious();
  // Focuses the listed row of that dialog, else the dialog itself when the merged list holds
  // it; otherwise nothing.
  void focusChatById(const core::UnifiedObjectId& dialogId);

 private:
  void setFocused(DialogPtr dialog);
  void notifyFocusedDialogChanged();
  bool fullyVisible(int index) const;

  std::function<const DialogList&()> _currentChatsList;
  Hooks _hooks;
  core::ValueNotifier<DialogPtr> _focusedDialog;
  // Owns the delayed hand-over, so that none runs after this part is gone.
  QObject _timers;
};

}  // namespace lumra::inbox
