/*
 * Stores when a chat was last opened from the search and reads the history back in order of time.
 * Dates travel as UTC text and are parsed again on reading, where rows that cannot be used are
 * dropped rather than failing the whole list.
 */
#include "features/last_searched_chats/last_searched_chats_sqlite_ds.h"

#include <algorithm>

#include "core/chat_model/custom_date_time_mapper.h"
#include "core/logging/log_categories.h"

namespace lumra::features {

using core::db::Connection;
using core::db::Statement;

QCoro::Task<> LastSearchedChatsSqliteDs::upsertLastSearchedChat(SearchedChatEntity chat) {
  return _db.run([id = chat.chatId.value(),
                  date = chat.searchDate.toUTC().toString(Qt::ISODateWithMs)](Connection& db) {
    // REPLACE removes the earlier row only if the table has a unique constraint on chat_id;
    // without one, entries would pile up.
    db.execute("INSERT OR REPLACE INTO last_searched_chats (chat_id, search_date) VALUES (?, ?)",
               id, date);
  });
}

QCoro::Task<std::vector<SearchedChatEntity>> LastSearchedChatsSqliteDs::getLastSearchedChats() {
  return _db.run([](Connection& db) {
    std::vector<SearchedChatEntity> chats;
    Statement rows = db.query("SELECT chat_id, search_date FROM last_searched_chats");
    while (rows.step()) {
      const auto id = rows.get<QString>(0);
      const auto date = core::CustomDateTimeMapper::parseIso8601(rows.get<QString>(1));
      try {
        // A date that does not parse skips the row without a log entry.
        if (date) chats.push_back({core::UnifiedObjectId::fromValue(id), *date});
      } catch (const std::exception& error) {
        // A chat of a messenger this run does not have: no chat to offer.
        qCDebug(core::lcFeatures) << "Search history entry left out:" << error.what();
      }
    }
    // The order comes from the parsed dates, not from the query. Entries with equal times keep the
    // order in which the rows were read.
    std::stable_sort(chats.begin(), chats.end(),
                     [](const auto& a, const auto& b) { return a.searchDate > b.searchDate; });
    return chats;
  });
}

}  // namespace lumra::features
