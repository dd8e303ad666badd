/*
 * Creates the Messages schema in a database file and inserts rows into it with plain SQL. The
 * constructor prepares the file through one connection and then opens the writer, which carries
 * out the later inserts and deletes. The add functions return row ids that feed the next call:
 * handles go into chats, chats into messages, and a message into its attachments. Inserts that
 * touch several tables share a transaction, so a reader never sees half of one.
 */
#include "testing/messages_fixture/messages_fixture.h"

#include <QByteArray>

#include "testing/messages_fixture/messages_schema.h"
#include "testing/typedstream_builder/typed_stream_builder.h"

namespace lumra::testing {

namespace {

// 2001-01-01 00:00 UTC in Unix milliseconds, the offset between Qt's epoch and that of the
// database.
constexpr std::int64_t kMessagesEpochMs = 978'307'200'000;

// Gives the body a type apart from the strings bound to text columns. A missing body stays nullopt
// instead of turning into an empty array, and the explicit size keeps zero bytes inside it.
std::optional<QByteArray> blob(const std::optional<std::string>& bytes) {
  if (!bytes) return std::nullopt;
  return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

}  // namespace

std::int64_t messagesDate(const QDateTime& time) {
  // One second after the 2001 epoch gives 1,000 ms * 1,000,000 = 1,000,000,000. QDateTime holds
  // milliseconds, so a finer offset has to be added to the result; earlier times come out
  // negative.
  return (time.toMSecsSinceEpoch() - kMessagesEpochMs) * 1'000'000;
}

std::string archivedBody(const std::string& text) {
  // Run lengths count UTF-16 units, as the archiver counts them.
  const auto length = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).size();
  // "Grüße aus Köln" is 17 bytes in UTF-8 but has a length of 14 here; a byte count would run past
  // the end of the text.
  return TypedStreamBuilder().attributedString(text, {{1, length}}, false).bytes();
}

MessagesFixture::MessagesFixture(const std::string& path) : _path(path) {
  // Write-ahead logging is a property of the file, so the writer opened below uses it too. The
  // schema also runs when the file already holds a database, as it does for appendIncoming, so its
  // statements have to tolerate existing tables.
  _holder = core::db::Connection::open(path);
  _holder.exec("PRAGMA journal_mode = WAL;");
  _holder.exec(kMessagesSchema);
  _writer = core::db::Connection::open(path, core::db::OpenMode::readWrite);
  // Waits up to five seconds for a lock held by another connection, such as a running app, before
  // giving up.
  _writer.exec("PRAGMA busy_timeout = 5000;");
}

std::int64_t MessagesFixture::addHandle(const HandleSpec& handle) {
  _writer.execute(
      "INSERT INTO handle (id, country, service, uncanonicalized_id) VALUES (?, ?, ?, ?) "
      "ON CONFLICT DO NOTHING",
      handle.address, std::string("us"), handle.service, handle.address);
  // Looks the row up instead of using the last insert id, which after an ignored conflict would
  // still belong to some earlier insert.
  auto statement =
      _writer.query("SELECT ROWID FROM handle WHERE id = ? AND service = ?", handle.address,
                    handle.service);
  statement.step();
  return statement.get<std::int64_t>(0);
}

std::int64_t MessagesFixture::addChat(const ChatSpec& chat) {
  return _writer.writeTransaction([&](core::db::Connection& db) {
    // Only style 43, a group, gets a room name, a copy of its identifier; other chats store null.
    db.execute(
        "INSERT INTO chat (guid, style, state, account_id, chat_identifier, service_name, "
        "room_name, account_login, is_archived, display_name, group_id, "
        "last_read_message_timestamp) VALUES (?, ?, 3, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        chat.guid, chat.style, std::string("E:me@example.com"), chat.chatIdentifier,
        chat.serviceName,
        chat.style == 43 ? std::optional(chat.chatIdentifier) : std::nullopt,
        std::string("E:me@example.com"), chat.isArchived, chat.displayName,
        "group-" + chat.guid, chat.lastReadMessageTimestamp);
    // Read before the join rows are inserted, since those change the last insert id.
    const auto chatId = db.lastInsertRowId();
    for (auto handle : chat.handles) {
      db.execute("INSERT INTO chat_handle_join (chat_id, handle_id) VALUES (?, ?)", chatId, handle);
    }
    return chatId;
  });
}

std::int64_t MessagesFixture::addMessage(const FixtureMessage& m) {
  return _writer.writeTransaction([&](core::db::Connection& db) {
    // The delivery date is the message's own date, or 0 when it isn't delivered. The read date is
    // not derived from isRead; a caller sets it separately.
    db.execute(
        "INSERT INTO message (guid, text, handle_id, attributedBody, version, service, account, "
        "error, date, date_read, date_delivered, is_delivered, is_finished, is_from_me, "
        "is_read, is_sent, item_type, group_action_type, group_title, associated_message_guid, "
        "associated_message_type, thread_originator_guid, thread_originator_part, "
        "balloon_bundle_id, part_count) "
        "VALUES (?, ?, ?, ?, 10, ?, ?, ?, ?, ?, ?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)",
        m.guid, m.text, m.handleId, blob(m.attributedBody), m.service,
        std::string("e:me@example.com"), m.error, m.date, m.dateRead,
        m.isDelivered ? m.date : 0, m.isDelivered, m.isFromMe, m.isRead, m.isSent, m.itemType,
        m.groupActionType, m.groupTitle, m.associatedMessageGuid, m.associatedMessageType,
        m.threadOriginatorGuid, m.threadOriginatorPart, m.balloonBundleId);
    const auto messageId = db.lastInsertRowId();
    // One message row can join several chats, and the join repeats its date. An empty list leaves
    // the message in no chat.
    for (auto chat : m.chats) {
      db.execute("INSERT INTO chat_message_join (chat_id, message_id, message_date) VALUES (?, ?, ?)",
                 chat, messageId, m.date);
    }
    return messageId;
  });
}

std::int64_t MessagesFixture::addAttachment(std::int64_t messageId, const AttachmentSpec& a) {
  return _writer.writeTransaction([&](core::db::Connection& db) {
    db.execute(
        "INSERT INTO attachment (guid, filename, uti, mime_type, transfer_state, is_outgoing, "
        "transfer_name, total_bytes, is_sticker, original_guid) "
        "VALUES (?, ?, ?, ?, 5, ?, ?, ?, ?, ?)",
        a.guid, a.filename, a.uti, a.mimeType, a.isOutgoing, a.transferName, a.totalBytes,
        a.isSticker, a.guid);
    const auto attachmentId = db.lastInsertRowId();
    db.execute("INSERT INTO message_attachment_join (message_id, attachment_id) VALUES (?, ?)",
               messageId, attachmentId);
    db.execute("UPDATE message SET cache_has_attachments = 1 WHERE ROWID = ?", messageId);
    return attachmentId;
  });
}

void MessagesFixture::deleteMessageRow(std::int64_t messageId) {
  _writer.execute("DELETE FROM message WHERE ROWID = ?", messageId);
}

}  // namespace lumra::testing
