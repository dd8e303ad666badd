#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "core/ids/temporary_object_id.h"
#include "imessage/models/message_model.h"

namespace lumra::imessage {

// 0 and 1 in the local database.
enum class TemporaryMessageStatus { pending = 0, failed = 1 };

// An outgoing text that the Messages database does not show yet.
struct TemporaryMessageModel {
  core::TemporaryObjectId temporaryMessageId;
  QString chatGuid{};
  QString messageText{};
  QDateTime date{};
  TemporaryMessageStatus status = TemporaryMessageStatus::pending;
  std::optional<QString> replyMessageGuid{};
  std::optional<MessageModel> replyMessage{};

  bool operator==(const TemporaryMessageModel&) const = default;
};

// When a chat was last marked done in the app.
struct LocalDbChatModel {
  QString chatGuid{};
  QDateTime lastDoneMessageDate{};

  bool operator==(const LocalDbChatModel&) const = default;
};

}  // namespace lumra::imessage
