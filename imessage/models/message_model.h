#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "imessage/models/attachment_model.h"
#include "imessage/models/handle_model.h"
#include "imessage/models/message_reaction.h"
#include "imessage/models/row.h"

namespace lumra::imessage {

namespace detail {
// A value carried beside a record's fields: ignored by equality.
template <typename T>
struct Unmapped {
  T value{};
  bool operator==(const Unmapped&) const { return true; }
};
}  // namespace detail

// One row of the Messages database's `message` table, as the queries select it ("message.*"
// with "message_guid" and "message_id"), with the sender's handle and the attachments that the
// queries add. Remembers its computed text, also when there is none, so that its body is decoded
// once, and its reaction once it is not null; a record is read by one thread at a time.
struct MessageModel {
  QString guid;
  std::int64_t handleId = 0;
  std::optional<std::int64_t> rawRowId;
  std::optional<std::int64_t> messageId;
  std::optional<QString> text;
  std::optional<std::int64_t> replace;
  std::optional<QString> serviceCenter;
  std::optional<HandleModel> handle;
  std::optional<std::vector<AttachmentModel>> attachments;
  std::optional<QString> subject;
  std::optional<QString> country;
  std::optional<QByteArray> attributedBody;
  std::optional<std::int64_t> version;
  std::optional<std::int64_t> type;
  std::optional<QString> service;
  std::optional<QString> account;
  std::optional<QString> accountGuid;
  std::int64_t error = 0;
  std::optional<QDateTime> date;
  std::optional<QDateTime> dateRead;
  std::optional<QDateTime> dateDelivered;
  std::optional<bool> isDelivered;
  std::optional<bool> isFinished;
  std::optional<bool> isEmote;
  std::optional<bool> isFromMe;
  std::optional<bool> isEmptyMessage;
  std::optional<bool> isDelayed;
  std::optional<bool> isAutoReply;
  std::optional<bool> isPrepared;
  std::optional<bool> isRead;
  std::optional<bool> isSystemMessage;
  std::optional<bool> isSent;
  std::optional<bool> hasDdResults;
  std::optional<bool> isServiceMessage;
  std::optional<bool> isForward;
  std::optional<bool> wasDowngraded;
  std::optional<bool> isArchived;
  std::optional<bool> cacheHasAttachments;
  std::optional<QString> cacheRoomnames;
  std::optional<bool> wasDataDetected;
  std::optional<bool> wasDeduplicated;
  std::optional<bool> isAudioMessage;
  std::optional<bool> isPlayed;
  std::optional<QDateTime> datePlayed;
  std::optional<std::int64_t> itemType;
  std::optional<std::int64_t> otherHandle;
  std::optional<QString> groupTitle;
  std::optional<std::int64_t> groupActionType;
  std::optional<std::int64_t> shareStatus;
  std::optional<std::int64_t> shareDirection;
  std::optional<bool> isExpirable;
  std::optional<bool> isExpired;
  std::optional<std::int64_t> messageActionType;
  std::optional<std::int64_t> messageSource;
  std::optional<QString> associatedMessageGuid;
  std::optional<QString> associatedMessageType;  // the column's number as decimal text
  std::optional<QString> balloonBundleId;
  std::optional<QString> expressiveSendStyleId;
  std::optional<std::int64_t> associatedMessageRangeLocation;
  std::optional<std::int64_t> associatedMessageRangeLength;
  std::optional<QDateTime> timeExpressiveSendPlayed;
  std::optional<QByteArray> messageSummaryInfo;
  std::optional<QString> replyToGuid;
  std::optional<bool> isCorrupt;
  std::optional<bool> isSpam;
  std::optional<QString> threadOriginatorGuid;
  std::optional<QString> threadOriginatorPart;
  std::optional<QDateTime> dateRetracted;
  std::optional<QDateTime> dateEdited;
  std::optional<std::int64_t> partCount;
  std::optional<bool> wasDeliveredQuietly;
  std::optional<bool> didNotifyRecipient;

  // The message this one replies to, set by the queries when they find it.
  detail::Unmapped<std::shared_ptr<const MessageModel>> threadOriginatorMessage;

  // "message_guid", "handle_id" and "error" must hold values; every other field may be absent.
  static MessageModel fromRow(const Row& row);

  // A copy with `newAttachments`; what was computed or attached after decoding is not copied.
  MessageModel withAttachments(std::vector<AttachmentModel> newAttachments) const;

  // The plain text: `text` when it holds something, else the archived body's text; trimmed and
  // without U+FFFC. Null when neither holds anything. Computed on the first read.
  std::optional<QString> universalText() const;
  // The tapback this row stands for, or null.
  std::optional<MessageReactionModel> reaction() const;

  bool operator==(const MessageModel&) const = default;

 private:
  std::optional<QString> computeUniversalText() const;
  std::optional<MessageReactionModel> computeReaction() const;

  // Empty until computed.
  mutable detail::Unmapped<std::optional<std::optional<QString>>> _universalText;
  mutable detail::Unmapped<std::optional<MessageReactionModel>> _reaction;
};

}  // namespace lumra::imessage
