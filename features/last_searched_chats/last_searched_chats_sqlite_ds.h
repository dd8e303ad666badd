#pragma once

#include <QCoroTask>
#include <vector>

#include "core/db/database.h"
#include "features/last_searched_chats/searched_chat_entity.h"

namespace lumra::features {

// The rows of "last_searched_chats", one per chat. GUI thread.
class LastSearchedChatsSqliteDs {
 public:
  explicit LastSearchedChatsSqliteDs(core::db::Database& db) : _db(db) {}

  // Replaces the chat's row; the time is stored as UTC ISO 8601 text.
  QCoro::Task<> upsertLastSearchedChat(SearchedChatEntity chat);
  // Newest first. Rows whose chat id no registered kind reads are left out.
  QCoro::Task<std::vector<SearchedChatEntity>> getLastSearchedChats();

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
