/*
 * Makes sure a group has its record in the groups store before the base entity binds to it.
 */
#include "testing/seeded_modules/seeded_group_dialog_entity.h"

namespace lumra::testing {

SeededGroupDialogEntity::SeededGroupDialogEntity(core::DialogFields fields,
                                                 NotificationSettingsHolder& notificationSettings,
                                                 features::GroupsRepository& groups)
    : UnifiedDialogEntity(std::move(fields), notificationSettings), _groups(groups) {}

QCoro::Task<> SeededGroupDialogEntity::loadAdditionalData(QPointer<QObject> view,
                                                          core::DialogRecords& records) {
  if (!view) co_return;
  // Keeps the entity alive while the coroutine is suspended, even if its other owners let go. A
  // missing title is passed to the store as an empty string.
  const auto self = shared_from_this();
  auto record = _groups.getGroup(id(), primaryInfo()->title().value_or(QString()));
  co_await std::move(record);
  auto binding = UnifiedDialogEntity::loadAdditionalData(view, records);
  co_await std::move(binding);
}

}  // namespace lumra::testing
