#include "imessage/module/imessage_chat_module.h"

#include <QDebug>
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

QString databaseIn(const QString& folder) { return folder + QStringLiteral("/chat.db"); }

}  // namespace

IMessageChatModule::IMessageChatModule(
    bool waitForMessagesFolder, std::unique_ptr<platform::MessagesFolderAccess> folderAccess,
    std::unique_ptr<platform::MessagesAutomation> automation,
    core::SendLaterRepository& localSendLater)
    : _folderAccess(std::move(folderAccess)),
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
  const auto folder = co_await _folderAccess->restoreAccess();
  if (alive.expired()) co_return;
  if (folder && QFileInfo::exists(databaseIn(*folder))) {
    _messagesFolder = folder;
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
  try {
    co_return (co_await _folderAccess->restoreAccess()).has_value();
  } catch (const std::exception& e) {
    qWarning().noquote() << "Failed to restore access:" << e.what();
    co_return false;
  }
}

QCoro::Task<bool> IMessageChatModule::requestMessagesDbPathAccess() {
  try {
    auto folder = co_await _folderAccess->restoreAccess();
    if (!folder) folder = co_await _folderAccess->requestAccess();
    if (!folder) throw core::Error("Failed to get Messages database path - access denied");
    if (!QFileInfo::exists(databaseIn(*folder)))
      throw core::Error("chat.db not found at: " + databaseIn(*folder).toStdString());
    co_return true;
  } catch (const std::exception& e) {
    qWarning().noquote() << "Error getting Messages database path:" << e.what();
    co_return false;
  }
}

QCoro::Task<bool> IMessageChatModule::hasAccessibilityPermission() {
  co_return co_await _automation->runScript(kAccessibilityScript) == 0;
}

void IMessageChatModule::markModuleAsReadyToInit() { _readyToInit.complete(); }

}  // namespace lumra::imessage
