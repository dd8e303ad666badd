#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <optional>

#include "features/groups/group_entity.h"

namespace lumra::features {

// Where the group records are stored.
class GroupsDs {
 public:
  virtual ~GroupsDs() = default;

  // NotFoundError "Group not found" without a row.
  virtual QCoro::Task<GroupEntity> getGroupById(qint64 id) = 0;
  virtual QCoro::Task<std::optional<GroupEntity>> getGroupByDialogId(
      core::UnifiedObjectId dialogId) = 0;
  // The dialog's record: the new one, or the one that exists already.
  virtual QCoro::Task<GroupEntity> createGroup(CreateGroupEntity group) = 0;
  // Sets the custom name and the photo path, unless the name is the shown one and no photo
  // path is given; "Group not found" without a row. Answers the record as stored afterwards.
  virtual QCoro::Task<GroupEntity> updateGroup(qint64 id, UpdateGroupEntity update) = 0;
  // StateError "Group already has a native name that is more recent" when the stored native
  // name is of a later time; "Group not found" without a row. Answers the record as stored.
  virtual QCoro::Task<GroupEntity> setGroupNativeName(qint64 id, QString name, QDateTime time) = 0;
};

}  // namespace lumra::features
