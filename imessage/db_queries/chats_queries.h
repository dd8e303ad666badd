#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "core/db/connection.h"
#include "imessage/models/chat_model.h"
#include "imessage/models/query_params.h"

namespace lumra::imessage {

// The chat list of the Messages database. A one-to-one chat under "SMS;-;", "RCS;-;" or
// "iMessageLite;-;" is hidden while its "iMessage;-;" twin exists. Runs on the query worker.
struct ChatsQueries {
  static GetDataResult<ChatModel> getChats(core::db::Connection& db,
                                           const ChatsSearchParams& params);
  // The row id of a listed chat; none for a hidden twin.
  static std::optional<std::int64_t> getChatRowIdByGuid(core::db::Connection& db,
                                                        const QString& chatGuid);
};

}  // namespace lumra::imessage
