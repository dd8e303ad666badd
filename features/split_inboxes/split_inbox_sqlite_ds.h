#pragma once

#include <QCoroTask>
#include <QString>
#include <vector>

#include "core/db/database.h"
#include "features/split_inboxes/split_inbox_model.h"

namespace lumra::features {

// The split inboxes and their chats in the app database. GUI thread; the statements run on
// the database's own thread.
class SplitInboxSqliteDs {
 public:
  explicit SplitInboxSqliteDs(core::db::Database& db) : _db(db) {}

  // Every row, in table order.
  QCoro::Task<std::vector<SplitInboxModel>> getSplitInboxes();
  QCoro::Task<std::vector<SplitInboxChatModel>> getSplitInboxChats();
  // The new row as stored, with the id the database gave it.
  QCoro::Task<SplitInboxModel> createSplitInbox(QString name);
  QCoro::Task<> deleteSplitInbox(qint64 id);
  // A pair that exists already is left as it is.
  QCoro::Task<SplitInboxChatModel> addChatToSplitInbox(qint64 splitInboxId,
                                                       core::UnifiedObjectId chatId);
  QCoro::Task<> removeChatFromSplitInbox(qint64 splitInboxId, core::UnifiedObjectId chatId);

 private:
  core::db::Database& _db;
};

}  // namespace lumra::features
