#pragma once

#include <QString>
#include <memory>
#include <unordered_map>

#include "core/chat_module/messenger_participants_repository.h"
#include "core/utils/kept_hash.h"
#include "features/participants/participants_repository.h"
#include "imessage/models/handle_model.h"
#include "imessage/module/trivane.h"

namespace lumra::imessage {

// The handles of `chat.db` (phone numbers and e-mail addresses) as persons of the people
// directory, created the first time a handle is seen, and chats found by their exact members.
// Participant and dialog ids are `IMessageObjectId`s. GUI thread only.
class IMessageParticipantsRepository final : public core::MessengerParticipantsRepository {
 public:
  IMessageParticipantsRepository(Trivane& client, features::ParticipantsRepository& people);

  QCoro::Task<std::vector<qint64>> getParticipantIds(core::UnifiedObjectId dialogId, int offset,
                                                     int limit) override;
  QCoro::Task<std::optional<core::UnifiedObjectId>> findDialogIdWithSameParticipants(
      std::vector<core::UnifiedObjectId> participantIds) override;
  QCoro::Task<std::optional<core::UnifiedObjectId>> findPersonalDialogForParticipant(
      core::UnifiedObjectId messengerParticipantId) override;
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(
      core::UnifiedObjectId dialogId) override;
  QCoro::Task<std::optional<qint64>> getParticipantId(
      core::UnifiedObjectId messengerParticipantId) override;

 private:
  QCoro::Task<qint64> participantOf(HandleModel handle);
  QCoro::Task<std::optional<core::UnifiedObjectId>> chatWithExactly(QStringList addresses);

  Trivane& _client;
  features::ParticipantsRepository& _people;
  // Address to person row id, filled as handles are resolved and never emptied.
  std::unordered_map<QString, qint64, core::KeptHash<QString>> _handles;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::imessage
