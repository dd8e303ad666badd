#pragma once

#include <QCoroTask>
#include <QSettings>
#include <QString>
#include <set>
#include <vector>

#include "core/chat_model/enums.h"
#include "core/db/database.h"
#include "features/split_inboxes/dialog_important_info.h"

namespace lumra::features {

// The importance flags in "important_split_inbox" and, in the preferences, the messengers
// whose first dialog sync has completed. GUI thread; the statements run on the database's own
// thread, one after the other in call order.
class ImportantSplitInboxSqliteDs {
 public:
  static constexpr char kSyncedMessengerIdsKey[] = "synced_messenger_ids";

  ImportantSplitInboxSqliteDs(core::db::Database& db, QSettings& prefs,
                              QString syncedMessengerIdsKey = kSyncedMessengerIdsKey);

  // The messenger's rows in table order.
  QCoro::Task<std::vector<DialogImportantInfo>> getDialogsInfo(core::MessengerId messengerId);
  // Inserts the rows that are missing, all or none; a row that exists keeps its flag. Answers
  // each record as stored afterwards, in the given order.
  QCoro::Task<std::vector<DialogImportantInfo>> addDialogs(std::vector<DialogImportantInfo> infos);
  QCoro::Task<> markDialogAsImportant(core::UnifiedObjectId dialogId);
  QCoro::Task<> unmarkDialogAsImportant(core::UnifiedObjectId dialogId);

  // Entries that name no messenger are skipped.
  std::set<core::MessengerId> getSyncedMessengerIds() const;
  // Appends the messenger to the stored list unless it is there already.
  void markMessengerAsSynced(core::MessengerId messengerId);

 private:
  QCoro::Task<> setImportant(core::UnifiedObjectId dialogId, bool important);

  core::db::Database& _db;
  QSettings& _prefs;
  QString _syncedMessengerIdsKey;
};

}  // namespace lumra::features
