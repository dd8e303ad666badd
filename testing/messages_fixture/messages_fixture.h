#pragma once

#include <QDateTime>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/db/connection.h"

namespace lumra::testing {

// Nanoseconds since 2001-01-01 UTC, as the Messages database stores its dates.
std::int64_t messagesDate(const QDateTime& time);
// The archived body of a message whose text is `text`, as the Messages app writes it: an
// attributed string with one run over the whole text.
std::string archivedBody(const std::string& text);

struct HandleSpec {
  std::string address{};
  std::string service = "iMessage";
};

struct ChatSpec {
  std::string guid{};
  int style = 45;  // 43 is a group
  std::string chatIdentifier{};
  std::string serviceName = "iMessage";
  std::optional<std::string> displayName{};
  bool isArchived = false;
  std::vector<std::int64_t> handles{};  // row ids for chat_handle_join
  std::int64_t lastReadMessageTimestamp = 0;
};

struct FixtureMessage {
  std::string guid{};
  std::vector<std::int64_t> chats{};  // chat row ids for chat_message_join
  std::int64_t date = 0;            // nanoseconds since 2001
  std::optional<std::string> text{};
  std::optional<std::string> attributedBody{};
  std::int64_t handleId = 0;
  bool isFromMe = false;
  std::string service = "iMessage";
  std::int64_t error = 0;
  bool isRead = false;
  std::int64_t dateRead = 0;
  bool isSent = false;
  bool isDelivered = false;
  std::int64_t itemType = 0;
  std::int64_t groupActionType = 0;
  std::optional<std::string> groupTitle{};
  std::optional<std::string> associatedMessageGuid{};
  std::int64_t associatedMessageType = 0;
  std::optional<std::string> threadOriginatorGuid{};
  std::optional<std::string> threadOriginatorPart{};
  std::optional<std::string> balloonBundleId{};
};

struct AttachmentSpec {
  std::string guid{};
  std::optional<std::string> filename{};
  std::optional<std::string> transferName{};
  std::optional<std::string> uti{};
  std::optional<std::string> mimeType{};
  bool isSticker = false;
  bool isOutgoing = false;
  std::int64_t totalBytes = 0;
};

// Writes a Messages database: the schema in write-ahead-log mode, then rows through a second
// connection, so that writes land in "-wal" as they do when the Messages app writes. The first
// connection stays open for the fixture's life, which keeps "-wal" from being folded back.
class MessagesFixture {
 public:
  explicit MessagesFixture(const std::string& path);

  const std::string& path() const { return _path; }
  core::db::Connection& writer() { return _writer; }

  // An address already known under the service answers its row.
  std::int64_t addHandle(const HandleSpec& handle);
  std::int64_t addChat(const ChatSpec& chat);
  std::int64_t addMessage(const FixtureMessage& message);
  // Stores the attachment and joins it to `messageId`, whose cache_has_attachments turns on.
  std::int64_t addAttachment(std::int64_t messageId, const AttachmentSpec& attachment);
  // Deletes the message row and leaves its chat_message_join rows behind.
  void deleteMessageRow(std::int64_t messageId);

  // Runs `work` in one transaction of the writer.
  template <typename Work>
  void batch(Work&& work) {
    _writer.writeTransaction([&](core::db::Connection&) { work(); });
  }

 private:
  std::string _path{};
  core::db::Connection _holder{};
  core::db::Connection _writer{};
};

}  // namespace lumra::testing
