#include "imessage/module/imessage_chat_module.h"

#include <QFileInfo>

#include "core/errors.h"

namespace lumra::imessage {

const QString IMessageChatModule::kAccessibilityScript = QStringLiteral(
    "tell application \"Messages\"\n"
    "  if it is not running then\n"
    "    activate\n"
    "    delay 0.5\n"
    "  end if\n"
    "  close every window\n"
    "end tell");

namespace {

QString folderOf(const QString& database) { return QFileInfo(database).path(); }

}  // namespace

IMessageChatModule::IMessageChatModule(bool waitForMessagesFolder,
                                       std::unique_ptr<TrivanePlatform> trivane,
                                       std::unique_ptr<platform::MessagesAutomation> automation,
                                       core::SendLaterRepository& localSendLater)
    : _trivane(std::move(trivane)),
      _automation(std::move(automation)),
      _localSendLater(localSendLater) {
  if (!waitForMessagesFolder) _readyToInit.complete();
}

QCoro::Task<> IMessageChatModule::init() {
  status().set(core::ChatModuleStatus::initing);
  std::weak_ptr<const bool> alive = _alive;
  auto released = _readyToInit.wait();
  co_await released;
  if (alive.expired()) co_return;
  std::optional<QString> database;
  try {
    database = co_await _trivane->getMessagesDbPath();
  } catch (const std::exception&) {
    // Already written to the developer output; the module just stays without its data.
  }
  if (alive.expired()) co_return;
  if (database) {
    _messagesFolder = folderOf(*database);
    status().set(core::ChatModuleStatus::ready);
  } else {
    status().set(core::ChatModuleStatus::unauthorized);
  }
}

QCoro::Task<core::UnifiedObjectId> IMessageChatModule::createChat(
    std::optional<QString>, QString, std::vector<core::UnifiedObjectId>, QStringList) {
  throw core::UnimplementedError("Creating iMessage chats is not available yet");
}

QCoro::Task<bool> IMessageChatModule::hasMessagesDbPathAccess() {
  co_return co_await _trivane->hasMessagesDbPathAccess();
}

QCoro::Task<bool> IMessageChatModule::requestMessagesDbPathAccess() {
  try {
    co_await _trivane->getMessagesDbPath();
    co_return true;
  } catch (const std::exception&) {
    co_return false;
  }
}

QCoro::Task<bool> IMessageChatModule::hasAccessibilityPermission() {
  co_return co_await _automation->runScript(kAccessibilityScript) == 0;
}

void IMessageChatModule::markModuleAsReadyToInit() { _readyToInit.complete(); }

}  // namespace lumra::imessage
