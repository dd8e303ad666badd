#pragma once

#include <QtGlobal>
#include <memory>
#include <vector>

#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::inbox {

using DialogPtr = std::shared_ptr<core::UnifiedDialogEntity>;
using DialogList = std::vector<DialogPtr>;

// When a dialog counts as active for the list's order, in ms since the epoch: its effective
// date (a dated draft, else its own), else its last message's, else `nowMs`.
qint64 dialogSortTime(const core::UnifiedDialogEntity& dialog, qint64 nowMs);

// Newest first. "Now" is read once for the whole sort, so undated dialogs compare
// consistently; equal times keep their incoming order. Compose chats never come through
// here: the list puts them first by construction. Returns the sorted dialogs' times.
std::vector<qint64> sortDialogsByDate(DialogList& dialogs, qint64 nowMs);

}  // namespace lumra::inbox
