/*
 * Reads and writes group rows through SQL, handing a lambda to the database for each operation.
 * The lambdas own copies of their arguments, because they run on another thread after the calling
 * method may have returned. Both selects share one column list and readGroup, so a row becomes an
 * entity in one place. Writes check the present row and change it within the same write
 * transaction, then return the row as read back.
 */
#include "features/groups/groups_sqlite_ds.h"

#include "core/errors.h"

namespace lumra::features {

using core::db::Connection;
using core::db::Statement;

namespace {

// readGroup fetches these columns by index, so a change of order here has to be made there too. A
// macro lets the compiler join the list and each condition into one literal.
#define LUMRA_SELECT_GROUP                                                                 \
  "SELECT id, dialog_id, default_name, custom_name, native_name, native_name_updated_at, " \
  "photo_local_url FROM groups "
constexpr char kSelectGroupById[] = LUMRA_SELECT_GROUP "WHERE id = ?";
constexpr char kSelectByDialogId[] = LUMRA_SELECT_GROUP "WHERE dialog_id = ?";
#undef LUMRA_SELECT_GROUP

GroupEntity readGroup(const Statement& row) {
  // A NULL time stays an empty optional; converting it as 0 would give a real date in 1970.
  const auto nativeNameMs = row.get<std::optional<qint64>>(5);
  return GroupEntity{
      .id = row.get<qint64>(0),
      .dialogId = core::UnifiedObjectId::fromValue(row.get<QString>(1)),
      .customName = row.get<std::optional<QString>>(3),
      .nativeName = row.get<std::optional<QString>>(4),
      .nativeNameTime = nativeNameMs ? std::optional(QDateTime::fromMSecsSinceEpoch(*nativeNameMs))
                                     : std::nullopt,
      .defaultName = row.get<QString>(2),
      .photoPath = row.get<std::optional<QString>>(6),
  };
}

// An absent row is a normal result here; getById turns it into an error.
std::optional<GroupEntity> findById(Connection& db, qint64 id) {
  Statement row = db.query(kSelectGroupById, id);
  if (!row.step()) return std::nullopt;
  return readGroup(row);
}

// For callers that need the row to exist: a missing one throws NotFoundError, which also stops an
// update before its UPDATE statement.
GroupEntity getById(Connection& db, qint64 id) {
  auto group = findById(db, id);
  if (!group) throw core::NotFoundError("Group not found");
  return std::move(*group);
}

std::optional<GroupEntity> findByDialogId(Connection& db, const QString& dialogId) {
  Statement row = db.query(kSelectByDialogId, dialogId);
  if (!row.step()) return std::nullopt;
  return readGroup(row);
}

}  // namespace

QCoro::Task<GroupEntity> GroupsSqliteDs::getGroupById(qint64 id) {
  return _db.run([id](Connection& db) { return getById(db, id); });
}

QCoro::Task<std::optional<GroupEntity>> GroupsSqliteDs::getGroupByDialogId(
    core::UnifiedObjectId dialogId) {
  // The id is reduced to its text form before the lambda leaves for the database thread.
  return _db.run([id = dialogId.value()](Connection& db) { return findByDialogId(db, id); });
}

QCoro::Task<GroupEntity> GroupsSqliteDs::createGroup(CreateGroupEntity group) {
  return _db.run([group = std::move(group)](Connection& db) {
    // Read again inside the transaction: a request that got here first has created it.
    const qint64 id = db.writeTransaction([&](Connection& tx) {
      // The existing row wins, so two requests for one dialog end with the same id and the first
      // default name.
      if (auto existing = findByDialogId(tx, group.dialogId.value())) return existing->id;
      tx.execute("INSERT INTO groups (dialog_id, default_name) VALUES (?, ?)",
                 group.dialogId.value(), group.defaultName);
      // The cast makes both returns of the lambda deduce the same type, which C++ requires.
      return static_cast<qint64>(tx.lastInsertRowId());
    });
    // Reading the row back also picks up the columns the INSERT did not name.
    return getById(db, id);
  });
}

QCoro::Task<GroupEntity> GroupsSqliteDs::updateGroup(qint64 id, UpdateGroupEntity update) {
  return _db.run([id, update = std::move(update)](Connection& db) {
    return db.writeTransaction([&](Connection& tx) {
      const GroupEntity stored = getById(tx, id);
      // An unchanged name with no photo path needs no write; the stored row is returned as it is.
      if (update.name == stored.name() && !update.photoPath) return stored;
      tx.execute("UPDATE groups SET custom_name = ?, photo_local_url = ? WHERE id = ?", update.name,
                 update.photoPath, id);
      return getById(tx, id);
    });
  });
}

QCoro::Task<GroupEntity> GroupsSqliteDs::setGroupNativeName(qint64 id, QString name,
                                                            QDateTime time) {
  return _db.run([id, name = std::move(name), time](Connection& db) {
    return db.writeTransaction([&](Connection& tx) {
      const GroupEntity stored = getById(tx, id);
      // Only a strictly older time is refused. With 2000 ms stored, 1000 throws while 2000 and
      // 3000 are written; without a stored time, the check passes whatever the new one is.
      if (stored.nativeNameTime && *stored.nativeNameTime > time)
        throw core::StateError("Group already has a native name that is more recent");
      // Name and time are written together, so the next comparison is against the time of the name
      // actually stored. Milliseconds match what readGroup expects.
      tx.execute("UPDATE groups SET native_name = ?, native_name_updated_at = ? WHERE id = ?", name,
                 time.toMSecsSinceEpoch(), id);
      return getById(tx, id);
    });
  });
}

}  // namespace lumra::features
