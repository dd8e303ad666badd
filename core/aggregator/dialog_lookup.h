#pragma once

#include <memory>
#include <vector>

#include "core/dialogs/unified_dialog_entity.h"
#include "core/ids/unified_object_id.h"

namespace lumra::core {

// Where a dialog list (the merged list, or any list built from it) holds the dialog with this
// id: its position, -1 when it holds none.
int indexOfDialog(const std::vector<std::shared_ptr<UnifiedDialogEntity>>& dialogs,
                  const UnifiedObjectId& dialogId);
// The dialog of the list with this id; null when it holds none.
std::shared_ptr<UnifiedDialogEntity> dialogWithId(
    const std::vector<std::shared_ptr<UnifiedDialogEntity>>& dialogs,
    const UnifiedObjectId& dialogId);

}  // namespace lumra::core
