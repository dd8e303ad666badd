#pragma once

#include <QCoroTask>
#include <QStringList>
#include <QtGlobal>
#include <optional>

#include "core/chat_model/participant_entity.h"
#include "core/update_notifier.h"

namespace lumra::features {

// How a change of a person's name and photo reaches the address book and the location.
struct PrimaryInfoOptions {
  // A changed name renames the person's contact, or creates one for a person with phones.
  bool createContactIfChanged = true;
  // None keeps the stored location; the empty text clears it.
  std::optional<QString> location{};
};

// The people directory: one person per human across the messengers, each an observable value
// per participant id. GUI thread only.
class ParticipantsRepository {
 public:
  using ParticipantsNotifier = core::UpdateNotifier<qint64, core::ParticipantEntity>;

  virtual ~ParticipantsRepository() = default;
  virtual ParticipantsNotifier& participants() = 0;

  // Loads every person, refreshed from the address book, and publishes them.
  virtual QCoro::Task<> fetchParticipants() = 0;
  // The person of a messenger account: found by the account, else by a normalised phone,
  // else by an e-mail address, else created (named after a matching contact when there is one).
  virtual QCoro::Task<core::ParticipantEntity> fetchParticipantByMessengerParticipant(
      core::UnifiedObjectId messengerParticipantId, QString displayName, QStringList phones,
      QStringList emailAddresses = {}) = 0;
  // The person already known for the account; never creates one.
  virtual QCoro::Task<std::optional<core::ParticipantEntity>> getSavedParticipant(
      core::UnifiedObjectId messengerParticipantId) = 0;
  // At once: none while the account was neither loaded nor looked up.
  virtual std::optional<qint64> getParticipantIdByMessengerParticipantId(
      const core::UnifiedObjectId& messengerParticipantId) const = 0;
  // Both updates run one after another in call order; each completes when applied. A person
  // the directory does not hold is left alone.
  virtual QCoro::Task<> updateParticipantPrimaryInfo(qint64 participantId, QString displayName,
                                                     std::optional<QString> photoLocalUrl,
                                                     PrimaryInfoOptions options = {}) = 0;
  virtual QCoro::Task<> updateParticipantSecondaryInfo(qint64 participantId, QString bio) = 0;
};

}  // namespace lumra::features
