#pragma once

#include "core/dialogs/unified_dialog_entity.h"
#include "features/groups/groups_repository.h"

namespace lumra::testing {

// A seeded group chat that names itself as the messengers' own group dialogs do: shown for the
// first time, it asks the groups store for its record, created with the messenger's title as
// default name, and then binds its title and photo to that record. The store outlives it.
class SeededGroupDialogEntity final : public core::UnifiedDialogEntity {
 public:
  SeededGroupDialogEntity(core::DialogFields fields, NotificationSettingsHolder& notificationSettings,
                          features::GroupsRepository& groups);

  QCoro::Task<> loadAdditionalData(QPointer<QObject> view, core::DialogRecords& records) override;

 private:
  features::GroupsRepository& _groups;
};

}  // namespace lumra::testing
