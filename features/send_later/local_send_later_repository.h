#pragma once

#include <memory>
#include <variant>

#include "core/async_lock.h"
#include "core/chat_module/send_later_repository.h"
#include "core/observable.h"
#include "features/send_later/local_send_later_sqlite_ds.h"
#include "platform/launch_agents/launch_agents.h"

namespace lumra::features {

// The scheduled messages of the iMessage and WhatsApp chats, one store shared by both modules.
// Rows are handed to the sender program that launchd starts; what it writes back shows at the
// next change of the database files. Per dialog: the unsent messages by send date, or no value.
// GUI thread only.
class LocalSendLaterRepository final : public core::SendLaterRepository {
 public:
  LocalSendLaterRepository(std::unique_ptr<LocalSendLaterSqliteDs> ds,
                           core::EventStream<std::monostate>& databaseChanges,
                           platform::LaunchAgents& launchAgents);
  ~LocalSendLaterRepository() override;

  // Reloads on every change of the database files from now on; completes after the first load.
  QCoro::Task<> init();

  // Loads the launch agent first: when launchd refuses it, nothing is stored.
  QCoro::Task<> addSendLaterMessage(core::CreateSendLaterMessageDto dto) override;
  // Takes the text, the time and the type of `dto`. A changed type takes the dto's condition
  // (the chat's last message for "if no reply"); an unchanged one keeps the stored condition.
  // The status stays as stored. NotFoundError "Message not found" when the row is gone.
  QCoro::Task<> changeSendLaterMessage(core::CreateSendLaterMessageDto dto,
                                       core::UnifiedObjectId messageId) override;
  QCoro::Task<> deleteSendLaterMessage(core::UnifiedObjectId dialogId,
                                       core::UnifiedObjectId messageId) override;

  using SendLaterRepository::clearData;
  // Empties the values of one messenger's dialogs only: the other module sharing this store
  // stays signed in. The modules' log-out calls it.
  void clearData(core::MessengerId messenger) override;

 private:
  // Reloads run one at a time, so the values always come from the latest read.
  QCoro::Task<> onSendLaterMessagesUpdated();

  std::unique_ptr<LocalSendLaterSqliteDs> _ds;
  core::EventStream<std::monostate>& _databaseChanges;
  platform::LaunchAgents& _launchAgents;
  core::Subscription _changes;
  core::AsyncLock _reloads;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
