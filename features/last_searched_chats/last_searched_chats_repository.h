#pragma once

#include <QCoroTask>
#include <memory>
#include <vector>

#include "features/last_searched_chats/last_searched_chats_sqlite_ds.h"

namespace lumra::features {

// The chats opened from the chat search, offered again before anything is typed. GUI thread.
class LastSearchedChatsRepository {
 public:
  explicit LastSearchedChatsRepository(std::unique_ptr<LastSearchedChatsSqliteDs> ds)
      : _ds(std::move(ds)) {}

  // Stamped with the current time; the chat's earlier entry moves up.
  QCoro::Task<> upsertLastSearchedChat(core::UnifiedObjectId chatId);
  // Most recent first.
  QCoro::Task<std::vector<SearchedChatEntity>> getLastSearchedChats() {
    return _ds->getLastSearchedChats();
  }

 private:
  std::unique_ptr<LastSearchedChatsSqliteDs> _ds;
};

}  // namespace lumra::features
