#pragma once

#include <cstdint>
#include <vector>

#include "core/db/connection.h"
#include "imessage/models/attachment_model.h"

namespace lumra::imessage {

// Attachments of the Messages database. Runs on the query worker of the Messages database.
struct AttachmentsQueries {
  // The attachments of a message; a row that does not decode is left out (and logged), so one
  // broken attachment never hides the message or its page.
  static std::vector<AttachmentModel> getAttachments(core::db::Connection& db,
                                                     std::int64_t messageId);
};

}  // namespace lumra::imessage
