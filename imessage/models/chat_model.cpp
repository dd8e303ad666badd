/*
 * Maps a chat row onto ChatModel, where only the row id and guid are mandatory. The last message
 * and participants are not taken from the row and stay empty until a caller sets them.
 */
#include "imessage/models/chat_model.h"

namespace lumra::imessage {

ChatModel ChatModel::fromRow(const Row& row) {
  // The initializers must follow the declaration order of the fields. The done time is read with
  // time and the last read time with messagesTime; the two readers are not interchangeable.
  return {.rowId = row.requiredInteger("ROWID"),
          .guid = row.requiredText("guid"),
          .style = row.integer("style"),
          .state = row.integer("state"),
          .accountId = row.text("account_id"),
          .properties = row.bytes("properties"),
          .chatIdentifier = row.text("chat_identifier"),
          .serviceName = row.text("service_name"),
          .roomName = row.text("room_name"),
          .accountLogin = row.text("account_login"),
          .isArchived = row.flag("is_archived"),
          .unreadCount = row.integer("unread_count"),
          .lastDoneMessageTimestamp = row.time("last_done_message_timestamp"),
          .markedAsUnread = row.flag("marked_as_unread"),
          .lastReadMessageTimestamp = row.messagesTime("last_read_message_timestamp"),
          .lastAddressedHandle = row.text("last_addressed_handle"),
          .displayName = row.text("display_name"),
          .groupId = row.text("group_id"),
          .isFiltered = row.flag("is_filtered"),
          .successfulQuery = row.flag("successful_query")};
}

}  // namespace lumra::imessage
