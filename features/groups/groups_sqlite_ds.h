#pragma once

#include "core/db/database.h"
#include "features/groups/groups_ds.h"

namespace lumra::features {

// The table "groups" of the app database. GUI thread; the statements run on the database's
// own thread, each operation in one transaction.
class GroupsSqliteDs final : public GroupsDs {
 public:
  explicit GroupsSqliteDs(core::db::Database& db) : _db(db) {}

  QCoro::Task<GroupEntity> getGroupById(qint64 id) override;
  QCoro::Task<std::optional<GroupEntity>> getGroupByDialogId(
      core::UnifiedObjectId dialogId) override;
  QCoro::Task<GroupEntity> createGroup(CreateGroupEntity group) override;
  QCoro::Task<GroupEntity> updateGroup(qint64 id, UpdateGroupEntity update) override;
  QCoro::Task<GroupEntity> setGroupNativeName(qint64 id, QString name, QDateTime time) override;

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
