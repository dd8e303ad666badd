#pragma once

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/observable.h"
#include "features/split_inboxes/dialog_important_info.h"
#include "features/split_inboxes/important_split_inbox_sqlite_ds.h"
#include "features/split_inboxes/throttled_runner.h"

namespace lumra::features {

// The Important inbox: an importance flag for every chat of every messenger, personal chats
// important from the start, groups and channels not, and the set of the important ones.
// A messenger is followed from its module's first ready status: its stored flags are loaded
// once, then every change of its dialog list, in whichever repository the module's latest
// start built, is looked through for chats not seen before.
// GUI thread only.
class ImportantSplitInboxRepository {
 public:
  // Open tables here and below: with thousands of chats a node per entry cost twice the memory.
  using DialogIds = QSet<core::UnifiedObjectId>;
  using DialogIdsPtr = std::shared_ptr<const DialogIds>;

  // A messenger's dialog-list changes are looked through at most once per window.
  static constexpr std::chrono::milliseconds kDialogsUpdateWindow{50};

  // Starts following every module of the aggregator, which must outlive this repository.
  ImportantSplitInboxRepository(core::ChatModulesAggregator& aggregator,
                                std::unique_ptr<ImportantSplitInboxSqliteDs> ds);
  ~ImportantSplitInboxRepository();
  ImportantSplitInboxRepository(const ImportantSplitInboxRepository&) = delete;
  ImportantSplitInboxRepository& operator=(const ImportantSplitInboxRepository&) = delete;

  // The important chats among those known; a new set object on every change.
  core::ValueNotifier<DialogIdsPtr>& importantDialogIds() { return _importantDialogIds; }
  // Every known chat, in the order learnt.
  const std::vector<DialogImportantInfo>& dialogsInfo() const { return _dialogsInfo; }

  // NotFoundError "Dialog info not found for dialogId: <id>" for a chat not known yet. The
  // flag changes in memory at once and changes back when the write fails.
  QCoro::Task<> markDialogAsImportant(core::UnifiedObjectId dialogId);
  QCoro::Task<> unmarkDialogAsImportant(core::UnifiedObjectId dialogId);

 private:
  struct Followed {
    std::unique_ptr<ThrottledRunner> updates;
    core::Subscription status;
    core::Subscription dialogs;
    core::Subscription synced;
  };

  QCoro::Task<> initListenersForMessenger(core::MessengerId messengerId);
  // Listens to the module's current dialogs repository, in place of any earlier one.
  void followDialogs(core::MessengerId messengerId);
  void markMessengerAsSyncedWhenDone(core::MessengerId messengerId,
                                     core::DialogsRepository<core::UnifiedDialogEntity>& dialogs,
                                     Followed& followed);
  QCoro::Task<> onDialogsUpdate(core::MessengerId messengerId);
  QCoro::Task<> setImportance(core::UnifiedObjectId dialogId, bool important);
  std::set<core::MessengerId>& syncedMessengerIds();
  // Appends the records whose ids are not known yet, then publishes.
  void addDialogsInfo(const std::vector<DialogImportantInfo>& infos);
  // The flag it had; NotFoundError when the chat is not known.
  bool updateDialogInfo(const core::UnifiedObjectId& dialogId, bool isImportant);
  void publish();

  core::ChatModulesAggregator& _aggregator;
  std::unique_ptr<ImportantSplitInboxSqliteDs> _ds;
  core::ValueNotifier<DialogIdsPtr> _importantDialogIds{std::make_shared<const DialogIds>()};
  std::vector<DialogImportantInfo> _dialogsInfo;
  QHash<core::UnifiedObjectId, std::size_t> _indexById;
  std::optional<std::set<core::MessengerId>> _syncedMessengerIds;
  std::map<core::MessengerId, Followed> _followed;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
