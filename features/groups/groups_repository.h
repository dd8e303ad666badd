#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <memory>

#include "core/update_notifier.h"
#include "features/groups/group_entity.h"
#include "features/groups/groups_ds.h"

namespace lumra::features {

// The group records of the dialogs met so far, each an observable value per dialog id, kept
// in step with their rows. GUI thread only.
class GroupsRepository {
 public:
  using Groups = core::UpdateNotifier<core::UnifiedObjectId, GroupEntity>;

  explicit GroupsRepository(std::unique_ptr<GroupsDs> ds);
  ~GroupsRepository();
  GroupsRepository(const GroupsRepository&) = delete;
  GroupsRepository& operator=(const GroupsRepository&) = delete;

  // Read per dialog id; a dialog's value stays empty until its record is first requested.
  Groups& groups() { return _groups; }

  // The dialog's record, created with `defaultName` when there is none; an existing record
  // keeps the default name it was created with.
  QCoro::Task<GroupEntity> getGroup(core::UnifiedObjectId dialogId, QString defaultName);
  QCoro::Task<> updateGroup(qint64 groupId, UpdateGroupEntity update);
  // The messenger's own name of the group as of `time`.
  QCoro::Task<> setGroupNativeName(qint64 groupId, QString name, QDateTime time);

 private:
  QCoro::Task<GroupEntity> createGroup(CreateGroupEntity group);
  void publish(const GroupEntity& group);

  std::unique_ptr<GroupsDs> _ds;
  Groups _groups;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
