#pragma once

#include <QCoroTask>
#include <QtGlobal>
#include <memory>
#include <optional>

#include "core/dialogs/dialog_primary_info.h"
#include "core/ids/unified_object_id.h"

namespace lumra::core {

// Where a dialog shown for the first time finds the app's record that names it: the groups
// store, the people directory and the aggregator's person look-up, wired by the root scope.
// It outlives every dialog entity.
class DialogRecords {
 public:
  virtual ~DialogRecords() = default;

  // A primary info bound to the dialog's group record (created empty when missing); until the
  // record is loaded it shows `titleUntilLoaded`, the title the messenger gave.
  virtual std::shared_ptr<DialogPrimaryInfo> groupDialogInfo(
      const UnifiedObjectId& dialogId, std::optional<QString> titleUntilLoaded) = 0;
  // The other person of a one-to-one dialog, or none.
  virtual QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(
      UnifiedObjectId dialogId) = 0;
  // A primary info bound to the person's record.
  virtual std::shared_ptr<DialogPrimaryInfo> personalDialogInfo(qint64 participantId) = 0;
};

}  // namespace lumra::core
