#pragma once

#include <QHash>
#include <memory>
#include <unordered_map>

#include "core/async_lock.h"
#include "core/completer.h"
#include "core/logging/app_logger.h"
#include "features/participants/device_contacts_repository.h"
#include "features/participants/participants_ds.h"
#include "features/participants/participants_repository.h"

namespace lumra::features {

// The people directory over the app database, enriched from the address book mirror.
// Look-ups of one account are coalesced; look-ups that may merge or create run one at a time,
// so two accounts sharing a phone never make two persons. GUI thread only.
class ParticipantsRepositoryImpl final : public ParticipantsRepository {
 public:
  ParticipantsRepositoryImpl(DeviceContactsRepository& contacts, core::AppLogger& logger,
                             std::unique_ptr<ParticipantsDs> ds);
  ~ParticipantsRepositoryImpl() override;

  // Imports the address book, then loads every person.
  QCoro::Task<> init();

  ParticipantsNotifier& participants() override { return _participants; }
  QCoro::Task<> fetchParticipants() override;
  QCoro::Task<core::ParticipantEntity> fetchParticipantByMessengerParticipant(
      core::UnifiedObjectId messengerParticipantId, QString displayName, QStringList phones,
      QStringList emailAddresses = {}) override;
  QCoro::Task<std::optional<core::ParticipantEntity>> getSavedParticipant(
      core::UnifiedObjectId messengerParticipantId) override;
  std::optional<qint64> getParticipantIdByMessengerParticipantId(
      const core::UnifiedObjectId& messengerParticipantId) const override;
  QCoro::Task<> updateParticipantPrimaryInfo(qint64 participantId, QString displayName,
                                             std::optional<QString> photoLocalUrl,
                                             PrimaryInfoOptions options = {}) override;
  QCoro::Task<> updateParticipantSecondaryInfo(qint64 participantId, QString bio) override;

 private:
  QCoro::Task<core::ParticipantEntity> lookUp(core::UnifiedObjectId messengerParticipantId,
                                              QString displayName, QStringList phones,
                                              QStringList emails);
  QCoro::Task<core::ParticipantEntity> create(core::UnifiedObjectId messengerParticipantId,
                                              QString displayName, QStringList phones,
                                              QStringList emails);
  QCoro::Task<core::ParticipantEntity> refresh(core::ParticipantEntity person);
  // The person held for a known account, or none.
  std::optional<core::ParticipantEntity> held(const core::UnifiedObjectId& messengerParticipantId);

  DeviceContactsRepository& _contacts;
  core::AppLogger& _logger;
  std::unique_ptr<ParticipantsDs> _ds;
  ParticipantsNotifier _participants;
  // An open table: with thousands of people a node per entry cost twice the memory.
  QHash<core::UnifiedObjectId, qint64> _index;
  // Look-ups still running, by account; a finished one leaves, so later ones read the current
  // person through the index.
  std::unordered_map<core::UnifiedObjectId, core::Completer<core::ParticipantEntity>> _lookups;
  core::Completer<> _contactsReady;
  core::AsyncLock _updates;
  core::AsyncLock _mergeOrCreate;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
