/*
 * Finds a dialog by its id in a linear scan, with dialogWithId() turning the position from
 * indexOfDialog() into the shared entity.
 */
#include "core/aggregator/dialog_lookup.h"

#include <algorithm>

namespace lumra::core {

// Dereferences each entry up to the match, so none may be null; of equal ids the first wins.
int indexOfDialog(const std::vector<std::shared_ptr<UnifiedDialogEntity>>& dialogs,
                  const UnifiedObjectId& dialogId) {
  const auto found = std::find_if(dialogs.begin(), dialogs.end(),
                                  [&](const auto& dialog) { return dialog->id() == dialogId; });
  return found == dialogs.end() ? -1 : static_cast<int>(found - dialogs.begin());
}

std::shared_ptr<UnifiedDialogEntity> dialogWithId(
    const std::vector<std::shared_ptr<UnifiedDialogEntity>>& dialogs,
    const UnifiedObjectId& dialogId) {
  const int index = indexOfDialog(dialogs, dialogId);
  return index < 0 ? nullptr : dialogs[static_cast<std::size_t>(index)];
}

}  // namespace lumra::core
