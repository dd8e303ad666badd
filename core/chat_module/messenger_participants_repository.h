#pragma once

#include <QCoroTask>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "core/ids/unified_object_id.h"

namespace lumra::core {

class ParticipantsListState;

// Who is in a dialog and which dialog is personal with whom; participants are row ids of
// the people directory.
class MessengerParticipantsRepository {
 public:
  static constexpr int kDefaultPageSize = 20;

  MessengerParticipantsRepository() = default;
  // Disposes the cached list states: they load from this repository.
  virtual ~MessengerParticipantsRepository();
  MessengerParticipantsRepository(const MessengerParticipantsRepository&) = delete;
  MessengerParticipantsRepository& operator=(const MessengerParticipantsRepository&) = delete;

  // The dialog's cached paged list, created on a miss.
  std::shared_ptr<ParticipantsListState> getParticipantsListState(const UnifiedObjectId& dialogId);

  // Disposes every cached list state and forgets them.
  virtual void clearData();

  // At most `limit` participants of the dialog from position `offset`.
  virtual QCoro::Task<std::vector<qint64>> getParticipantIds(UnifiedObjectId dialogId,
                                                             int offset = 0,
                                                             int limit = kDefaultPageSize) = 0;
  // The dialog whose participants other than the user are exactly these accounts.
  virtual QCoro::Task<std::optional<UnifiedObjectId>> findDialogIdWithSameParticipants(
      std::vector<UnifiedObjectId> participantIds) = 0;
  virtual QCoro::Task<std::optional<UnifiedObjectId>> findPersonalDialogForParticipant(
      UnifiedObjectId messengerParticipantId) = 0;
  // The other person of a one-to-one dialog.
  virtual QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(
      UnifiedObjectId dialogId) = 0;
  // The person of a messenger account, created in the people directory when missing.
  virtual QCoro::Task<std::optional<qint64>> getParticipantId(
      UnifiedObjectId messengerParticipantId) = 0;

 private:
  std::unordered_map<UnifiedObjectId, std::shared_ptr<ParticipantsListState>> _listStates;
};

}  // namespace lumra::core
