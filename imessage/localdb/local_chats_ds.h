#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

#include "imessage/localdb/local_imessage_db_client.h"
#include "imessage/models/temporary_message_model.h"

namespace lumra::imessage {

// The time each chat was last marked done, in milliseconds since 1970. GUI thread.
class LocalChatsDS {
 public:
  explicit LocalChatsDS(LocalImessageDbClient& client) : _client(client) {}

  QCoro::Task<std::optional<LocalDbChatModel>> getLocalChatByChatId(QString chatGuid);
  // Writes or replaces the chat's done time.
  QCoro::Task<> updateLocalChat(LocalDbChatModel chat);

 private:
  LocalImessageDbClient& _client;
};

}  // namespace lumra::imessage
