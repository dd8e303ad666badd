/*
 * Decodes a message row into a record and derives two values from it on demand: the plain text and
 * the tapback. fromRow leaves the handle, the attachments and the replied-to message unset.
 * reaction() reads the text through universalText() and also uses the attachments, the handle and
 * the date, so these must be in place before its first successful call. Both results are cached in
 * mutable fields and are not refreshed when a field changes later.
 */
#include "imessage/models/message_model.h"

#include <stdexcept>

#include "imessage/models/attributed_body_decoder.h"

namespace lumra::imessage {

namespace {

constexpr QChar kObjectReplacement(0xFFFC);

std::optional<QString> bodyText(const std::optional<QByteArray>& attributedBody) {
  if (!attributedBody) return std::nullopt;
  return AttributedBodyDecoder::convertAttributedBody(*attributedBody);
}

}  // namespace

// Columns are read by name, so a select that leaves out optional ones still decodes. A value of
// the wrong type, such as a blob in an integer column, throws RowDecodeError for the whole row.
MessageModel MessageModel::fromRow(const Row& row) {
  MessageModel m;
  m.guid = row.requiredText("message_guid");
  m.handleId = row.requiredInteger("handle_id");
  m.rawRowId = row.integer("ROWID");
  m.messageId = row.integer("message_id");
  m.text = row.text("text");
  m.replace = row.integer("replace");
  m.serviceCenter = row.text("service_center");
  m.subject = row.text("subject");
  m.country = row.text("country");
  m.attributedBody = row.bytes("attributedBody");
  m.version = row.integer("version");
  m.type = row.integer("type");
  m.service = row.text("service");
  m.account = row.text("account");
  m.accountGuid = row.text("account_guid");
  m.error = row.requiredInteger("error");
  m.date = row.messagesTime("date");
  m.dateRead = row.messagesTime("date_read");
  m.dateDelivered = row.messagesTime("date_delivered");
  m.isDelivered = row.flag("is_delivered");
  m.isFinished = row.flag("is_finished");
  m.isEmote = row.flag("is_emote");
  m.isFromMe = row.flag("is_from_me");
  m.isEmptyMessage = row.flag("is_empty_message");
  m.isDelayed = row.flag("is_delayed");
  m.isAutoReply = row.flag("is_auto_reply");
  m.isPrepared = row.flag("is_prepared");
  m.isRead = row.flag("is_read");
  m.isSystemMessage = row.flag("is_system_message");
  m.isSent = row.flag("is_sent");
  m.hasDdResults = row.flag("has_dd_results");
  m.isServiceMessage = row.flag("is_service_message");
  m.isForward = row.flag("is_forward");
  m.wasDowngraded = row.flag("was_downgraded");
  m.isArchived = row.flag("is_archived");
  m.cacheHasAttachments = row.flag("cache_has_attachments");
  m.cacheRoomnames = row.text("cache_roomnames");
  m.wasDataDetected = row.flag("was_data_detected");
  m.wasDeduplicated = row.flag("was_deduplicated");
  m.isAudioMessage = row.flag("is_audio_message");
  m.isPlayed = row.flag("is_played");
  m.datePlayed = row.messagesTime("date_played");
  m.itemType = row.integer("item_type");
  m.otherHandle = row.integer("other_handle");
  m.groupTitle = row.text("group_title");
  m.groupActionType = row.integer("group_action_type");
  m.shareStatus = row.integer("share_status");
  m.shareDirection = row.integer("share_direction");
  m.isExpirable = row.flag("is_expirable");
  m.isExpired = row.flag("is_expired");
  m.messageActionType = row.integer("message_action_type");
  m.messageSource = row.integer("message_source");
  m.associatedMessageGuid = row.text("associated_message_guid");
  // An integer column comes back as decimal text, 2001 as "2001", and computeReaction() parses it
  // into a number again.
  m.associatedMessageType = row.text("associated_message_type");
  m.balloonBundleId = row.text("balloon_bundle_id");
  m.expressiveSendStyleId = row.text("expressive_send_style_id");
  m.associatedMessageRangeLocation = row.integer("associated_message_range_location");
  m.associatedMessageRangeLength = row.integer("associated_message_range_length");
  m.timeExpressiveSendPlayed = row.messagesTime("time_expressive_send_played");
  m.messageSummaryInfo = row.bytes("message_summary_info");
  m.replyToGuid = row.text("reply_to_guid");
  m.isCorrupt = row.flag("is_corrupt");
  m.isSpam = row.flag("is_spam");
  m.threadOriginatorGuid = row.text("thread_originator_guid");
  m.threadOriginatorPart = row.text("thread_originator_part");
  m.dateRetracted = row.messagesTime("date_retracted");
  m.dateEdited = row.messagesTime("date_edited");
  m.partCount = row.integer("part_count");
  m.wasDeliveredQuietly = row.flag("was_delivered_quietly");
  m.didNotifyRecipient = row.flag("did_notify_recipient");
  return m;
}

MessageModel MessageModel::withAttachments(std::vector<AttachmentModel> newAttachments) const {
  MessageModel copy = *this;
  copy.attachments = std::move(newAttachments);
  copy.threadOriginatorMessage = {};
  // The copy took over the cached values, and a sticker reaction holds the first attachment, so it
  // has to be computed again from the new list.
  copy._universalText = {};
  copy._reaction = {};
  return copy;
}

// The outer optional tells whether the text was computed and the inner one is the result, which is
// how a null text can be remembered too.
std::optional<QString> MessageModel::universalText() const {
  if (!_universalText.value) _universalText.value = computeUniversalText();
  return *_universalText.value;
}

std::optional<QString> MessageModel::computeUniversalText() const {
  // The body is decoded even when the text wins: a broken body shows up in the log either way.
  const auto body = bodyText(attributedBody);
  std::optional<QString> chosen = text;
  // Emptiness is tested before trimming: a text of spaces still wins over the body and ends up as
  // an empty string. With an empty text and no usable body the result is empty, not null.
  if ((!text || text->isEmpty()) && body && !body->isEmpty()) chosen = body;
  if (!chosen) return std::nullopt;
  // The second trim is for spaces that stood beside a removed U+FFFC: with that character in front
  // of " Hi", the first trim changes nothing and the removal leaves " Hi".
  return chosen->trimmed().remove(kObjectReplacement).trimmed();
}

std::optional<MessageReactionModel> MessageModel::reaction() const {
  // A null result leaves the cache empty, so a row that is no tapback is worked out again on each
  // call.
  if (!_reaction.value) _reaction.value = computeReaction();
  return _reaction.value;
}

std::optional<MessageReactionModel> MessageModel::computeReaction() const {
  if (!associatedMessageType || !associatedMessageGuid) return std::nullopt;
  bool isNumber = false;
  const auto code = associatedMessageType->toLongLong(&isNumber);
  if (!isNumber) return std::nullopt;
  // Strips the prefix and the part index: "p:0/ABC" and "bp:ABC" both give "ABC". split() returns
  // at least one piece, so last() has an element to return.
  const QString target = QString(*associatedMessageGuid).remove("bp:").split('/').last();
  // Required whatever the code is, though only the custom emoji kinds read it: a row whose text is
  // null yields no reaction.
  const auto body = universalText();
  if (!body) return std::nullopt;
  std::optional<AttachmentModel> firstAttachment;
  if (attachments && !attachments->empty()) firstAttachment = attachments->front();
  // fromReactionType throws for an unknown code, for a custom emoji whose text does not match and
  // for a sticker without an attachment; each of these becomes null here.
  try {
    auto kind = MessageReactionType::fromReactionType(code, *body, firstAttachment);
    QString reactedHandleId;
    // "0" is what MessageReactionModel::isFromUser() looks for. Other senders are named by their
    // address when the handle is set, else by the handle's row id in decimal.
    if (isFromMe.value_or(false)) {
      reactedHandleId = "0";
    } else if (handle) {
      reactedHandleId = handle->id;
    } else {
      reactedHandleId = QString::number(handleId);
    }
    // A row without a date counts as created now.
    return MessageReactionModel{target, reactedHandleId, std::move(kind),
                                date.value_or(QDateTime::currentDateTime()), false};
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

}  // namespace lumra::imessage
