#include "inbox/chats/focusing_list_chats_wm.h"

#include <algorithm>

namespace lumra::inbox {

FocusingListChatsWm::FocusingListChatsWm(std::function<const DialogList&()> currentChatsList)
    : _currentChatsList(std::move(currentChatsList)) {}

int FocusingListChatsWm::focusedTileIndex() const {
  const auto& focused = _focusedDialog.value();
  if (!focused) return -1;
  const auto& list = _currentChatsList();
  const auto found = std::find_if(list.begin(), list.end(),
                                  [&](const DialogPtr& d) { return d->id() == focused->id(); });
  return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void FocusingListChatsWm::focusIndex(std::optional<int> index) {
  const auto& list = _currentChatsList();
  if (index && (*index < 0 || *index >= static_cast<int>(list.size()))) return;
  _focusedDialog.set(index ? list[static_cast<std::size_t>(*index)] : nullptr);
}

}  // namespace lumra::inbox
