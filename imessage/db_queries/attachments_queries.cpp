/*
 * Reads one message's attachments through the join table and decodes them one at a time, so that a
 * bad row costs only itself.
 */
#include "imessage/db_queries/attachments_queries.h"

#include "core/logging/log_categories.h"
#include "imessage/db_queries/query_rows.h"

namespace lumra::imessage {

std::vector<AttachmentModel> AttachmentsQueries::getAttachments(core::db::Connection& db,
                                                                std::int64_t messageId) {
  // No order is asked for, so callers cannot rely on one.
  auto statement = db.query(
      "SELECT attachment.* FROM attachment "
      "INNER JOIN message_attachment_join maj ON attachment.ROWID = maj.attachment_id "
      "WHERE maj.message_id = ?",
      messageId);
  std::vector<AttachmentModel> attachments;
  for (const auto& row : readRows(statement)) {
    try {
      // Only decoding errors are caught; a failure of the query itself reaches the caller.
      attachments.push_back(AttachmentModel::fromRow(row));
    } catch (const RowDecodeError& error) {
      qCWarning(core::lcImessage) << "Attachment of message" << messageId
                                  << "left out:" << error.what();
    }
  }
  return attachments;
}

}  // namespace lumra::imessage
