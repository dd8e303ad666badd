#pragma once

#include <QDateTime>
#include <QHash>
#include <QtGlobal>
#include <memory>
#include <vector>

#include "core/dialogs/unified_dialog_entity.h"

namespace lumra::inbox {

using DialogPtr = std::shared_ptr<core::UnifiedDialogEntity>;
using DialogList = std::vector<DialogPtr>;

// When a dialog counts as active for the list's order, in ms since the epoch: its effective
// date (a dated draft, else its own), else its last message's, else `nowMs`. Turning a local
// date into ms since the epoch costs microseconds, far too much for 15,000 dialogs on every
// merge, so each dialog's last conversion is kept and reused while its date stays equal.
class DialogSortTimes {
 public:
  qint64 of(const core::UnifiedDialogEntity& dialog, qint64 nowMs);
  // Forgets dialogs no longer listed once the cache outgrows the list.
  void prune(const DialogList& listed);

 private:
  struct Converted {
    QDateTime date;
    qint64 ms = 0;
  };
  // An open table: with thousands of dialogs a node per entry cost twice the memory.
  QHash<const core::UnifiedDialogEntity*, Converted> _converted;
};

// Newest first. "Now" is read once for the whole sort, so undated dialogs compare
// consistently; equal times keep their incoming order. Compose chats never come through
// here: the list puts them first by construction. Returns the sorted dialogs' times.
std::vector<qint64> sortDialogsByDate(DialogList& dialogs, qint64 nowMs, DialogSortTimes& times);

}  // namespace lumra::inbox
