#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/db/connection.h"
#include "imessage/models/chat_model.h"
#include "imessage/models/query_params.h"

namespace lumra::imessage {

// The listed chats' row ids newest message first, kept between the pages of one listing: each
// page would otherwise look up the newest message of every chat again, and a sync reads
// hundreds of pages. Read again once another connection committed or other chats are asked
// for. Query worker.
class ChatsOrder {
 public:
  // The row ids at [offset, offset + limit), or from offset on without a limit. `sql` selects
  // the ordered ids, with `value` as its only parameter when set.
  std::vector<std::int64_t> slice(core::db::Connection& db, const std::string& sql,
                                  const std::optional<QString>& value, std::int64_t offset,
                                  std::optional<std::int64_t> limit);

 private:
  std::optional<std::int64_t> _version;  // data_version when the ids were read
  std::string _sql;
  std::optional<QString> _value;
  std::vector<std::int64_t> _rowIds;
};

// The chat list of the Messages database. A one-to-one chat under "SMS;-;", "RCS;-;" or
// "iMessageLite;-;" is hidden while its "iMessage;-;" twin exists. Runs on the query worker.
struct ChatsQueries {
  static GetDataResult<ChatModel> getChats(core::db::Connection& db,
                                           const ChatsSearchParams& params);
  // The same, taking the order by newest message from `order` while it is current.
  static GetDataResult<ChatModel> getChats(core::db::Connection& db,
                                           const ChatsSearchParams& params, ChatsOrder& order);
  // The row id of a listed chat; none for a hidden twin.
  static std::optional<std::int64_t> getChatRowIdByGuid(core::db::Connection& db,
                                                        const QString& chatGuid);
};

}  // namespace lumra::imessage
