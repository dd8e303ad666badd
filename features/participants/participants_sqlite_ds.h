/*
 * Declares the SQLite implementation of ParticipantsDs, whose calls return coroutine tasks that
 * deliver complete person records, lists included, read back from the database.
 */
#pragma once

#include "core/db/database.h"
#include "features/participants/participants_ds.h"

namespace lumra::features {

// The tables "participants", "participant_unified_ids", "participant_phones" and
// "participant_emails" of the app database. GUI thread; the statements run on the database's
// own thread.
class ParticipantsSqliteDs final : public ParticipantsDs {
 public:
  explicit ParticipantsSqliteDs(core::db::Database& db) : _db(db) {}

  QCoro::Task<std::vector<core::ParticipantEntity>> getParticipants() override;
  // Throws NotFoundError for an unknown id, while the two lookups below answer with an empty
  // optional.
  QCoro::Task<core::ParticipantEntity> getParticipantById(qint64 id) override;
  QCoro::Task<std::optional<core::ParticipantEntity>> getParticipantByMessengerParticipantId(
      core::UnifiedObjectId messengerParticipantId) override;
  QCoro::Task<std::optional<core::ParticipantEntity>> searchExistingParticipant(
      QStringList emailAddresses, QStringList phones) override;
  QCoro::Task<core::ParticipantEntity> createParticipant(
      CreateParticipantEntity participant) override;
  // Adds what the stored person lacks and keeps the rest, whereas updateParticipant replaces the
  // person's row.
  QCoro::Task<core::ParticipantEntity> mergeWithAnotherMessengerData(
      qint64 participantId, MergeParticipantEntity data) override;
  QCoro::Task<core::ParticipantEntity> updateParticipant(qint64 participantId,
                                                         UpdateParticipantEntity update,
                                                         bool displayNameChanged) override;

 private:
  // Not owned: the database must outlive this object.
  core::db::Database& _db;
};

}  // namespace lumra::features
