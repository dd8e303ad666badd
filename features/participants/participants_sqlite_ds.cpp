/*
 * Stores people in SQLite: one row per person, with side tables for messenger ids, phones and
 * emails. Each public method hands a lambda to `_db.run`, and the helpers in the unnamed namespace
 * do the SQL on the connection it receives. Lookups and writes alike finish in getById, which puts
 * the whole person together from the four tables, so a caller gets what is stored and not what it
 * passed in. The writing methods run their statements and that final read in one transaction.
 */
#include "features/participants/participants_sqlite_ds.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/errors.h"

namespace lumra::features {

using core::ParticipantEntity;
using core::db::Connection;
using core::db::firstColumnTexts;
using core::db::Statement;

namespace {

// findById reads these columns by position, 0 for id up to 6 for display_name_changed, so a change
// of order here must be made there too.
constexpr char kSelectParticipantById[] =
    "SELECT id, display_name, bio, location, photo_local_url, contact_id, display_name_changed "
    "FROM participants WHERE id = ?";

constexpr char kNotFound[] = "Participant not found";

// A person created without a contact stores the empty text.
std::optional<QString> contactIdOf(std::optional<QString> stored) {
  // Null passes through as it is, so both stored forms, null and empty text, read as no contact.
  if (stored && stored->isEmpty()) return std::nullopt;
  return stored;
}

// Takes four queries: the person's row, then phones, emails and messenger ids. The lists are
// sorted by rowid so that repeated reads give the same order.
std::optional<ParticipantEntity> findById(Connection& db, qint64 id) {
  Statement row = db.query(kSelectParticipantById, id);
  if (!row.step()) return std::nullopt;
  ParticipantEntity person{
      .id = row.get<qint64>(0),
      .messengerParticipantIds = {},
      .displayName = row.get<QString>(1),
      .bio = row.get<QString>(2),
      .location = row.get<QString>(3),
      .photoLocalUrl = row.get<std::optional<QString>>(4),
      .phones = firstColumnTexts(
          db, "SELECT phone FROM participant_phones WHERE participant_id = ? ORDER BY rowid", id),
      .emails = firstColumnTexts(
          db, "SELECT email FROM participant_emails WHERE participant_id = ? ORDER BY rowid", id),
      .contactId = contactIdOf(row.get<std::optional<QString>>(5)),
      .displayNameChanged = row.get<qint64>(6) == 1,
  };
  // These are filled in afterwards because each stored text must first be turned into a
  // UnifiedObjectId.
  for (const auto& value : firstColumnTexts(
           db,
           "SELECT unified_id FROM participant_unified_ids WHERE participant_id = ? ORDER BY rowid",
           id)) {
    person.messengerParticipantIds.push_back(core::UnifiedObjectId::fromValue(value));
  }
  return person;
}

// Turns a missing row into NotFoundError, for callers that need the person to exist; findById
// leaves that choice open.
ParticipantEntity getById(Connection& db, qint64 id) {
  auto person = findById(db, id);
  if (!person) throw core::NotFoundError(kNotFound);
  return std::move(*person);
}

// The first person `sql` finds with its one parameter, a JSON array of texts.
std::optional<ParticipantEntity> findOne(Connection& db, const char* sql,
                                         const QStringList& values) {
  // A JSON array lets one parameter carry any number of values: two phones become ["1","2"], which
  // json_each in the SQL unfolds into two rows. An empty list becomes [] and matches nobody.
  const QByteArray list =
      QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact);
  // The view points into `list`, which therefore has to stay alive until the statement has been
  // stepped. The SQL must give the participant id as its first column.
  Statement row = db.query(sql, std::string_view(list.constData(), list.size()));
  if (!row.step()) return std::nullopt;
  return getById(db, row.get<qint64>(0));
}

void insertPairs(Connection& db, const char* sql, qint64 participantId, const QStringList& values) {
  for (const auto& value : values) db.execute(sql, participantId, value);
}

// OR IGNORE skips a pair that would break a uniqueness rule of the table, where a plain INSERT
// would fail and end the whole write.
constexpr char kInsertUnifiedId[] =
    "INSERT OR IGNORE INTO participant_unified_ids (participant_id, unified_id) VALUES (?, ?)";
constexpr char kInsertPhone[] =
    "INSERT OR IGNORE INTO participant_phones (participant_id, phone) VALUES (?, ?)";
constexpr char kInsertEmail[] =
    "INSERT OR IGNORE INTO participant_emails (participant_id, email) VALUES (?, ?)";

// Whether the row was there to write.
bool writeRow(Connection& db, qint64 id, const UpdateParticipantEntity& update,
              bool displayNameChanged) {
  // Every column is overwritten, so `update` must also carry the values that are to stay. SQLite
  // counts a matched row even when its values do not change, so 0 means that no such id exists.
  return db.execute(
      "UPDATE participants SET display_name = ?, bio = ?, location = ?, photo_local_url = ?, "
      "display_name_changed = ?, contact_id = ? WHERE id = ?",
      update.displayName, update.bio, update.location.value_or(QString()), update.photoLocalUrl,
      displayNameChanged ? 1 : 0, update.contactId, id) > 0;
}

}  // namespace

QCoro::Task<std::vector<ParticipantEntity>> ParticipantsSqliteDs::getParticipants() {
  return _db.run([](Connection& db) {
    std::vector<ParticipantEntity> people;
    // Only the ids are read in name order; getById then loads each person with four queries, so 50
    // people take 1 + 200.
    Statement rows = db.query("SELECT id FROM participants ORDER BY display_name");
    while (rows.step()) people.push_back(getById(db, rows.get<qint64>(0)));
    return people;
  });
}

QCoro::Task<ParticipantEntity> ParticipantsSqliteDs::getParticipantById(qint64 id) {
  return _db.run([id](Connection& db) { return getById(db, id); });
}

QCoro::Task<std::optional<ParticipantEntity>>
ParticipantsSqliteDs::getParticipantByMessengerParticipantId(
    core::UnifiedObjectId messengerParticipantId) {
  // Only the id's text is captured for the database call; it is passed as a list of one to fit
  // findOne.
  return _db.run([value = messengerParticipantId.value()](Connection& db) {
    return findOne(db,
                   "SELECT participant_id FROM participant_unified_ids "
                   "WHERE unified_id IN (SELECT value FROM json_each(?)) LIMIT 1",
                   {value});
  });
}

QCoro::Task<std::optional<ParticipantEntity>> ParticipantsSqliteDs::searchExistingParticipant(
    QStringList emailAddresses, QStringList phones) {
  return _db.run([emailAddresses = std::move(emailAddresses),
                  phones = std::move(phones)](Connection& db) -> std::optional<ParticipantEntity> {
    // Phones take precedence: if a phone belongs to person 3 and an email to person 7, the result
    // is person 3. Emails are tried only when no phone matches.
    if (!phones.isEmpty()) {
      auto person = findOne(db,
                            "SELECT p.id FROM participants p JOIN participant_phones ph "
                            "ON ph.participant_id = p.id "
                            "WHERE ph.phone IN (SELECT value FROM json_each(?)) LIMIT 1",
                            phones);
      if (person) return person;
    }
    if (emailAddresses.isEmpty()) return std::nullopt;
    return findOne(db,
                   "SELECT p.id FROM participants p JOIN participant_emails e "
                   "ON e.participant_id = p.id "
                   "WHERE e.email IN (SELECT value FROM json_each(?)) LIMIT 1",
                   emailAddresses);
  });
}

QCoro::Task<ParticipantEntity> ParticipantsSqliteDs::createParticipant(
    CreateParticipantEntity participant) {
  return _db.run([participant = std::move(participant)](Connection& db) {
    return db.writeTransaction([&](Connection& tx) {
      // display_name_changed is not listed, so a new person gets the column's default.
      tx.execute(
          "INSERT INTO participants (display_name, bio, location, photo_local_url, contact_id) "
          "VALUES (?, ?, ?, ?, ?)",
          participant.displayName, participant.bio, participant.location, participant.photoLocalUrl,
          participant.contactId.value_or(QString()));
      // Must be read before the side tables are filled, since each insert there can replace the
      // connection's last row id.
      const qint64 id = tx.lastInsertRowId();
      for (const auto& messengerId : participant.messengerParticipantIds)
        tx.execute(kInsertUnifiedId, id, messengerId.value());
      insertPairs(tx, kInsertPhone, id, participant.phones);
      insertPairs(tx, kInsertEmail, id, participant.emails);
      return getById(tx, id);
    });
  });
}

QCoro::Task<ParticipantEntity> ParticipantsSqliteDs::mergeWithAnotherMessengerData(
    qint64 participantId, MergeParticipantEntity data) {
  return _db.run([participantId, data = std::move(data)](Connection& db) {
    return db.writeTransaction([&](Connection& tx) {
      // Reading first makes an unknown id fail before anything is written, and gives the values
      // that the merge compares against.
      const ParticipantEntity stored = getById(tx, participantId);
      tx.execute(kInsertUnifiedId, participantId, data.messengerParticipantId.value());
      // A stored name wins: "Sales" stays whatever the messenger calls the person, and only an
      // empty name is filled in.
      if (stored.displayName.isEmpty() && !data.displayName.isEmpty()) {
        // writeRow replaces the whole row, hence the stored bio, location, photo and contact are
        // passed back. The braces fill UpdateParticipantEntity by position and depend on its field
        // order.
        writeRow(
            tx, participantId,
            {data.displayName, stored.bio, stored.location, stored.photoLocalUrl, stored.contactId},
            false);
      }
      // `stored` is not updated in the loop, so a phone that `data` lists twice reaches the insert
      // twice and is left to OR IGNORE.
      for (const auto& phone : data.phones) {
        if (!stored.phones.contains(phone)) tx.execute(kInsertPhone, participantId, phone);
      }
      for (const auto& email : data.emails) {
        if (!stored.emails.contains(email)) tx.execute(kInsertEmail, participantId, email);
      }
      return getById(tx, participantId);
    });
  });
}

QCoro::Task<ParticipantEntity> ParticipantsSqliteDs::updateParticipant(
    qint64 participantId, UpdateParticipantEntity update, bool displayNameChanged) {
  return _db.run([participantId, update = std::move(update), displayNameChanged](Connection& db) {
    return db.writeTransaction([&](Connection& tx) {
      // Only the person's own row is replaced; phones, emails and messenger ids stay as they were.
      if (!writeRow(tx, participantId, update, displayNameChanged)) {
        throw core::NotFoundError(kNotFound);
      }
      return getById(tx, participantId);
    });
  });
}

}  // namespace lumra::features
