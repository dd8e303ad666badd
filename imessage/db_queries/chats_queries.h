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
// hundreds of pages. Read again when other chats are asked for. Another connection's commit
// (Messages makes one for each message) keeps it where the listed chats are the same ones: the
// chats that got messages since move up, and every chat's date becomes a bound that its
// newest message is checked against only when its page is read (a deleted message may have
// moved it down). Query worker.
class ChatsOrder {
 public:
  // The row ids at [offset, offset + limit), or from offset on without a limit, of the chats
  // that `from` ("FROM chat WHERE ...", `value` its only parameter when set) lists. With
  // `lastingListing`, which chats are listed depends on no column another connection may
  // change, only on which chats there are.
  std::vector<std::int64_t> slice(core::db::Connection& db, const std::string& from,
                                  const std::optional<QString>& value, bool lastingListing,
                                  std::int64_t offset, std::optional<std::int64_t> limit);

 private:
  struct Chat {
    std::int64_t rowId = 0;
    std::optional<std::int64_t> date;  // of its newest message; none without messages
    bool checked = false;              // the date is its newest message's, not a bound
  };
  // The chats' ids and counts, and the newest message's id: what a commit is compared with.
  struct Marks {
    std::int64_t chats = 0;
    std::int64_t lastChat = 0;
    std::int64_t lastMessage = 0;
    bool operator==(const Marks&) const = default;
  };

  static Marks marksOf(core::db::Connection& db);
  void readAll(core::db::Connection& db);
  // Raises the dates of the chats that got messages after `_marks`; every date becomes a bound.
  void takeNewMessages(core::db::Connection& db);
  // Places chats until `count` are in order, checking the dates of those that hold a bound.
  void place(core::db::Connection& db, std::size_t count);

  std::optional<std::int64_t> _version;  // data_version when the chats were last brought up
  std::string _from;
  std::optional<QString> _value;
  Marks _marks;
  // In order, from the newest.
  std::vector<Chat> _placed;
  // The others, a heap by date (a bound or checked); a checked one at its top is next in order.
  std::vector<Chat> _pending;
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
