#include "imessage/module/imessage_chat_module.h"

#include "core/errors.h"

namespace lumra::imessage {

IMessageChatModule::IMessageChatModule(bool waitForMessagesFolder, TrivaneServices client,
                                       core::SendLaterRepository& localSendLater)
    : _client(std::move(client)), _localSendLater(localSendLater) {
  if (!waitForMessagesFolder) _readyToInit.complete();
}

QCoro::Task<> IMessageChatModule::init() {
  status().set(core::ChatModuleStatus::initing);
  std::weak_ptr<const bool> alive = _alive;
  auto released = _readyToInit.wait();
  co_await released;
  if (alive.expired()) co_return;
  bool opened = false;
  try {
    auto starting = _client.init();
    co_await std::move(starting);
    opened = true;
  } catch (const std::exception&) {
    // No granted folder or database: the module just stays without its data.
  }
  if (alive.expired()) co_return;
  status().set(opened ? core::ChatModuleStatus::ready : core::ChatModuleStatus::unauthorized);
}

QCoro::Task<core::UnifiedObjectId> IMessageChatModule::createChat(
    std::optional<QString>, QString, std::vector<core::UnifiedObjectId>, QStringList) {
  throw core::UnimplementedError("Creating iMessage chats is not available yet");
}

QCoro::Task<bool> IMessageChatModule::hasMessagesDbPathAccess() {
  return _client.hasMessagesDbPathAccess();
}

QCoro::Task<bool> IMessageChatModule::requestMessagesDbPathAccess() {
  return _client.requestMessagesDbPathAccess();
}

QCoro::Task<bool> IMessageChatModule::hasAccessibilityPermission() {
  return _client.hasAccessibilityPermission();
}

void IMessageChatModule::markModuleAsReadyToInit() {
  _readyToInit.complete();
}

}  // namespace lumra::imessage
