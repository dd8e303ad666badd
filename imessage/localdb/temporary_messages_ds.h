#pragma once

#include <QCoroTask>
#include <QString>
#include <vector>

#include "core/ids/temporary_object_id.h"
#include "imessage/localdb/local_imessage_db_client.h"
#include "imessage/models/temporary_message_model.h"

namespace lumra::imessage {

// Texts handed to the Messages app that its database does not show yet, and failed ones.
// GUI thread.
class TemporaryMessagesDS {
 public:
  explicit TemporaryMessagesDS(LocalImessageDbClient& client) : _client(client) {}

  // Fails when a message with the same id is stored.
  QCoro::Task<> addTemporaryMessage(TemporaryMessageModel message);
  QCoro::Task<> deleteTemporaryMessage(core::TemporaryObjectId id);
  // Marks the message failed, the only status written after the insert.
  QCoro::Task<> updateTemporaryMessageStatus(core::TemporaryObjectId id);
  // Fails as a whole when a row's status or id is not one this class writes.
  QCoro::Task<std::vector<TemporaryMessageModel>> getTemporaryMessagesByChatGuid(
      QString chatGuid);

 private:
  LocalImessageDbClient& _client;
};

}  // namespace lumra::imessage
