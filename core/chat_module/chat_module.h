#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "core/chat_model/enums.h"
#include "core/chat_module/dialogs_repository.h"
#include "core/chat_module/messenger_participants_repository.h"
#include "core/chat_module/send_later_repository.h"
#include "core/ids/unified_object_id.h"
#include "core/observable.h"

namespace lumra::core {

// One messenger. A module may build new repository objects on every init(), so holders read
// the repositories again after each start; null means not built (or not offered).
template <DialogEntity T>
class ChatModule {
 public:
  ChatModule() = default;
  virtual ~ChatModule() = default;
  ChatModule(const ChatModule&) = delete;
  ChatModule& operator=(const ChatModule&) = delete;

  ValueNotifier<ChatModuleStatus>& status() { return _status; }

  virtual MessengerId messengerId() const = 0;
  virtual DialogsRepository<T>* dialogsRepository() const = 0;
  virtual MessengerParticipantsRepository* participantsRepository() const = 0;
  virtual SendLaterRepository* sendLaterRepository() const = 0;

  virtual QCoro::Task<> init() = 0;
  // Registers the module's id kinds.
  virtual void registerMappers() = 0;
  // The new (or found) dialog with these accounts and not-yet-known identifiers (phone
  // numbers, e-mail addresses, user names); `title` names a group.
  virtual QCoro::Task<UnifiedObjectId> createChat(std::optional<QString> title, QString text,
                                                  std::vector<UnifiedObjectId> participantIds,
                                                  QStringList identifiers) = 0;
  virtual QCoro::Task<bool> userIdentificatorIsValid(QString identifier) = 0;

  virtual QCoro::Task<> checkConnection() { co_return; }
  virtual QCoro::Task<> onAppWillClose() { co_return; }
  virtual QCoro::Task<> sendFcmToken(QString /*token*/) { co_return; }

  // Empties the repositories that exist (disposing none of them; of a shared send-later store
  // only this messenger's values) and resets the status.
  virtual QCoro::Task<> logout() {
    if (auto* dialogs = dialogsRepository()) dialogs->clearData();
    if (auto* sendLater = sendLaterRepository()) sendLater->clearData(messengerId());
    if (auto* participants = participantsRepository()) participants->clearData();
    _status.set(ChatModuleStatus::none);
    co_return;
  }

  // Disposes the dialogs repository and the status; the other repositories are the
  // module's own business.
  virtual void dispose() {
    if (auto* dialogs = dialogsRepository()) dialogs->dispose();
    _status.dispose();
  }

 private:
  ValueNotifier<ChatModuleStatus> _status{ChatModuleStatus::none};
};

}  // namespace lumra::core
