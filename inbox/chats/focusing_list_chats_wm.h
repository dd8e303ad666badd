#pragma once

#include <functional>
#include <optional>

#include "core/observable.h"
#include "inbox/chats/dialog_order.h"

namespace lumra::inbox {

// Which chat of the home screen has the focus; the right pane shows it. GUI thread only.
class FocusingListChatsWm {
 public:
  // `currentChatsList`: the list the keyboard works on.
  explicit FocusingListChatsWm(std::function<const DialogList&()> currentChatsList);

  core::ValueNotifier<DialogPtr>& focusedDialog() { return _focusedDialog; }
  // Position of the focused dialog in the current list; -1 when none or not listed.
  int focusedTileIndex() const;
  // Focuses the row at `index` of the current list (an index outside it does nothing), or
  // nothing when no index is given.
  void focusIndex(std::optional<int> index);

 private:
  std::function<const DialogList&()> _currentChatsList;
  core::ValueNotifier<DialogPtr> _focusedDialog;
};

}  // namespace lumra::inbox
