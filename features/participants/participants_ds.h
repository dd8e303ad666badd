#pragma once

#include <QCoroTask>
#include <optional>
#include <vector>

#include "core/chat_model/participant_entity.h"
#include "features/participants/participant_requests.h"

namespace lumra::features {

// Where the people directory is stored. Every operation that answers a person answers it as
// stored afterwards.
class ParticipantsDs {
 public:
  virtual ~ParticipantsDs() = default;

  // Ordered by display name.
  virtual QCoro::Task<std::vector<core::ParticipantEntity>> getParticipants() = 0;
  // NotFoundError "Participant not found" without a row.
  virtual QCoro::Task<core::ParticipantEntity> getParticipantById(qint64 id) = 0;
  virtual QCoro::Task<std::optional<core::ParticipantEntity>>
  getParticipantByMessengerParticipantId(core::UnifiedObjectId messengerParticipantId) = 0;
  // A person with one of the phones, else (only then) one with one of the e-mail addresses.
  virtual QCoro::Task<std::optional<core::ParticipantEntity>> searchExistingParticipant(
      QStringList emailAddresses, QStringList phones) = 0;
  // The person with its accounts, phones and e-mails, all in one transaction.
  virtual QCoro::Task<core::ParticipantEntity> createParticipant(
      CreateParticipantEntity participant) = 0;
  // Adds the account, its phones and e-mails the person lacks; takes the name only when the
  // stored one is empty.
  virtual QCoro::Task<core::ParticipantEntity> mergeWithAnotherMessengerData(
      qint64 participantId, MergeParticipantEntity data) = 0;
  virtual QCoro::Task<core::ParticipantEntity> updateParticipant(
      qint64 participantId, UpdateParticipantEntity update, bool displayNameChanged = false) = 0;
};

}  // namespace lumra::features
