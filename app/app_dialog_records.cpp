/*
 * Turns the ids of dialogs and participants into info objects for the dialog entities, by indexing
 * the group and participant repositories. Each info call makes a new shared object.
 */
#include "app/app_dialog_records.h"

#include "features/groups/group_dialog_info.h"
#include "features/participants/personal_dialog_info.h"

namespace lumra::app {

std::shared_ptr<core::DialogPrimaryInfo> AppDialogRecords::groupDialogInfo(
    const core::UnifiedObjectId& dialogId, std::optional<QString> titleUntilLoaded) {
  return std::make_shared<features::GroupDialogInfo>(_groups.groups()[dialogId],
                                                     std::move(titleUntilLoaded));
}

QCoro::Task<std::optional<qint64>> AppDialogRecords::getParticipantIdForPersonalDialog(
    core::UnifiedObjectId dialogId) {
  // Hands on the aggregator's own task without awaiting it, so its result and errors reach the
  // caller directly.
  return _aggregator.getParticipantIdForPersonalDialog(std::move(dialogId));
}

std::shared_ptr<core::DialogPrimaryInfo> AppDialogRecords::personalDialogInfo(
    qint64 participantId) {
  return std::make_shared<features::PersonalDialogInfo>(_people.participants()[participantId]);
}

}  // namespace lumra::app
