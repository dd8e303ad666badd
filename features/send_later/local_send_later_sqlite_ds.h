#pragma once

#include <QCoroTask>
#include <optional>
#include <vector>

#include "core/chat_model/send_later_message.h"
#include "core/db/database.h"
#include "core/ids/temporary_object_id.h"

namespace lumra::features {

// The table "send_later_messages" of the app database, which the sender program reads and
// marks. GUI thread; the statements run on the database's own thread.
class LocalSendLaterSqliteDs {
 public:
  explicit LocalSendLaterSqliteDs(core::db::Database& db) : _db(db) {}

  // Pending and failed rows of every dialog, in table order.
  QCoro::Task<std::vector<core::SendLaterMessageEntity>> getUnsentLaterMessages();
  QCoro::Task<std::optional<core::SendLaterMessageEntity>> getSendLaterMessageById(
      core::TemporaryObjectId messageId);
  // A new pending row under a new temporary id, as stored.
  QCoro::Task<core::SendLaterMessageEntity> createSendLaterMessage(
      core::CreateSendLaterMessageDto dto);
  // Sets the text, the time and the type, never the status, so one the sender wrote meanwhile
  // stays. A changed type takes `condition` (none for regardless); an unchanged one keeps the
  // stored condition. False when there is no such row.
  QCoro::Task<bool> changeSendLaterMessage(core::TemporaryObjectId messageId, QString messageText,
                                           QDateTime sendDate, core::SendLaterMessageType type,
                                           std::optional<core::UnifiedObjectId> condition);
  QCoro::Task<> deleteSendLaterMessage(core::TemporaryObjectId messageId);

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
