#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/db/connection.h"
#include "imessage/models/message_model.h"
#include "imessage/models/query_params.h"

namespace lumra::imessage {

// Messages of the Messages database. A one-to-one chat's messages are read from all of its
// twins ("iMessage;-;", "SMS;-;", "RCS;-;" and "iMessageLite;-;" + the address). Runs on the
// query worker, which runs one operation at a time in arrival order.
struct MessagesQueries {
  // The row ids of the chat and, for a one-to-one chat, of its twins.
  static std::vector<std::int64_t> getChatRowIdsByGuid(core::db::Connection& db,
                                                       const QString& chatGuid);
  // A page of messages, each once, with handles, attachments and the messages they reply to.
  // Join rows whose message is gone are left out, so the limit counts real messages.
  static GetDataResult<MessageModel> getMessages(core::db::Connection& db,
                                                 const GetMessagesParams& params);
  static std::optional<MessageModel> getMessageByGuid(core::db::Connection& db,
                                                      const QString& guid,
                                                      bool withAttachments = false,
                                                      bool withParticipants = false);
  // The newest message of the chat and its twins; its handle is not loaded.
  static std::optional<MessageModel> getChatLastMessage(core::db::Connection& db,
                                                        const QString& chatGuid,
                                                        bool withAttachments);
  // The newest message of this chat alone that counts as read, after `lowerBound`.
  static std::optional<QDateTime> getLastReadMessageTimestamp(
      core::db::Connection& db, const QString& chatGuid,
      const std::optional<QDateTime>& lowerBound);
  // Messages of this chat alone in a later millisecond than `time`.
  static std::int64_t getMessagesCountAfterDate(core::db::Connection& db,
                                                const QString& chatGuid, const QDateTime& time);
  // The user's own reaction of `code` on the first part ("p:0/") of the message, after `start`:
  // another person's tapback confirms nothing the user did.
  static bool hasReactionOnMessage(core::db::Connection& db, const QDateTime& start, int code,
                                   const QString& messageGuid);
  // The user's own message in the thread of `repliedGuid`, after `start`.
  static bool hasReplyOnMessage(core::db::Connection& db, const QString& repliedGuid,
                                const QDateTime& start);
};

}  // namespace lumra::imessage
