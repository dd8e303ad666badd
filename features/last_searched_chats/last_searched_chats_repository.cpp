/*
 * Stamps a chat with the current time and passes it on to the data source for storage.
 */
#include "features/last_searched_chats/last_searched_chats_repository.h"

namespace lumra::features {

QCoro::Task<> LastSearchedChatsRepository::upsertLastSearchedChat(core::UnifiedObjectId chatId) {
  return _ds->upsertLastSearchedChat({std::move(chatId), QDateTime::currentDateTime()});
}

}  // namespace lumra::features
