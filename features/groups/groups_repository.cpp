/*
 * Keeps one in-memory record per dialog id, filled from the data source on first request and
 * replaced by the row that an update returns. A coroutine here takes a weak reference to `_alive`
 * before it suspends and tests it on resuming, because the repository may be destroyed while the
 * database works. After that test fails, no member may be touched.
 */
#include "features/groups/groups_repository.h"

#include "core/require_alive.h"

namespace lumra::features {

GroupsRepository::GroupsRepository(std::unique_ptr<GroupsDs> ds) : _ds(std::move(ds)) {}
GroupsRepository::~GroupsRepository() = default;

QCoro::Task<GroupEntity> GroupsRepository::getGroup(core::UnifiedObjectId dialogId,
                                                    QString defaultName) {
  // A known dialog is answered without a database read, and `defaultName` is then ignored.
  if (const auto& known = _groups.value(dialogId)) co_return *known;
  const std::weak_ptr<const bool> alive = _alive;
  auto reading = _ds->getGroupByDialogId(dialogId);
  std::optional<GroupEntity> group = co_await std::move(reading);
  core::requireAlive(alive, "GroupsRepository");
  if (!group) {
    auto creating = createGroup({dialogId, std::move(defaultName)});
    group = co_await std::move(creating);
  }
  // createGroup suspended as well, so `_groups` needs a fresh check before it is used.
  core::requireAlive(alive, "GroupsRepository");
  // A change that landed while this read keeps its newer record.
  auto& holder = _groups[dialogId];
  // No suspension follows the lookup, so the holder cannot change between this test and the
  // return.
  if (!holder.value()) holder.set(std::move(*group));
  co_return *holder.value();
}

QCoro::Task<GroupEntity> GroupsRepository::createGroup(CreateGroupEntity group) {
  const std::weak_ptr<const bool> alive = _alive;
  // Another first request may have created it while this one read.
  auto reading = _ds->getGroupByDialogId(group.dialogId);
  std::optional<GroupEntity> stored = co_await std::move(reading);
  core::requireAlive(alive, "GroupsRepository");
  if (stored) co_return std::move(*stored);
  auto creating = _ds->createGroup(std::move(group));
  // Nothing of the repository is used after this wait, so no further check is needed.
  co_return co_await std::move(creating);
}

QCoro::Task<> GroupsRepository::updateGroup(qint64 groupId, UpdateGroupEntity update) {
  const std::weak_ptr<const bool> alive = _alive;
  auto updating = _ds->updateGroup(groupId, std::move(update));
  const GroupEntity group = co_await std::move(updating);
  // The row is already written here; a repository that is gone only misses the in-memory update.
  if (!alive.expired()) publish(group);
}

QCoro::Task<> GroupsRepository::setGroupNativeName(qint64 groupId, QString name, QDateTime time) {
  const std::weak_ptr<const bool> alive = _alive;
  auto setting = _ds->setGroupNativeName(groupId, std::move(name), std::move(time));
  const GroupEntity group = co_await std::move(setting);
  if (!alive.expired()) publish(group);
}

void GroupsRepository::publish(const GroupEntity& group) {
  // Callers update by group id, but the values are keyed by dialog id, which the returned row
  // supplies.
  _groups.addById(group.dialogId, group);
}

}  // namespace lumra::features
