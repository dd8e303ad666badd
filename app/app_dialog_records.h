/*
 * Adapts the group and participant repositories and the aggregator to the interface through which
 * core dialogs read their records, so that core code needs no knowledge of the feature
 * repositories.
 */
#pragma once

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/dialogs/dialog_records.h"
#include "features/groups/groups_repository.h"
#include "features/participants/participants_repository.h"

namespace lumra::app {

// The signed-in scope's records behind the dialog entities: group records and persons.
class AppDialogRecords final : public core::DialogRecords {
 public:
  AppDialogRecords(features::GroupsRepository& groups, features::ParticipantsRepository& people,
                   core::ChatModulesAggregator& aggregator)
      : _groups(groups), _people(people), _aggregator(aggregator) {}

  std::shared_ptr<core::DialogPrimaryInfo> groupDialogInfo(
      const core::UnifiedObjectId& dialogId, std::optional<QString> titleUntilLoaded) override;
  // An empty optional stands for no participant id, so check it before passing the value to
  // personalDialogInfo().
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(
      core::UnifiedObjectId dialogId) override;
  std::shared_ptr<core::DialogPrimaryInfo> personalDialogInfo(qint64 participantId) override;

 private:
  // Borrowed, not owned: all three objects must outlive this one.
  features::GroupsRepository& _groups;
  features::ParticipantsRepository& _people;
  core::ChatModulesAggregator& _aggregator;
};

}  // namespace lumra::app
