#include "imessage/module/imessage_chat_module.h"

#include <QCoroFuture>
#include <QRegularExpression>

#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ids/unified_object_id_mapper.h"
#include "core/require_alive.h"
#include "core/utils/utils.h"

namespace lumra::imessage {

namespace {

constexpr char kModuleOwner[] = "IMessageChatModule";

}  // namespace

IMessageChatModule::IMessageChatModule(IMessageRepositoryFactories factories,
                                       bool waitForMessagesFolder, TrivaneServices client,
                                       core::SendLaterRepository& localSendLater)
    : _factories(std::move(factories)),
      _client(std::move(client)),
      _localSendLater(localSendLater) {
  if (!waitForMessagesFolder) _readyToInit.complete();
}

IMessageChatModule::~IMessageChatModule() {
  _syncOnChange.cancel();
}

QCoro::Task<> IMessageChatModule::init() {
  status().set(core::ChatModuleStatus::initing);
  std::weak_ptr<const bool> alive = _alive;
  try {
    auto released = _readyToInit.wait();
    co_await released;
  } catch (const core::StateError&) {
    co_return;  // the module was destroyed before it was released
  }
  if (alive.expired()) co_return;
  // Every dialog title goes through the phone-number library; its tables load meanwhile.
  auto tables = core::Utils::loadPhoneNumberTables();
  try {
    auto starting = _client.init();
    co_await std::move(starting);
  } catch (const std::exception&) {
    // No granted folder or database: the module just stays without its data.
    if (!alive.expired()) status().set(core::ChatModuleStatus::unauthorized);
    co_return;
  }
  if (alive.expired()) co_return;
  co_await tables;
  if (alive.expired()) co_return;
  _participants = _factories.participants(_client);
  _dialogs = _factories.dialogs(_client, *_participants);
  _syncOnChange = _client.changeListeners.addListener([this] {
    core::fireAndForget(_dialogs->sync(), "syncing the iMessage dialogs");
  });
  core::fireAndForget(_dialogs->sync(), "syncing the iMessage dialogs");
  status().set(core::ChatModuleStatus::ready);
}

void IMessageChatModule::registerMappers() {
  core::UnifiedObjectIdMapper::registerKind<IMessageObjectId>();
}

QCoro::Task<core::UnifiedObjectId> IMessageChatModule::createChat(
    std::optional<QString>, QString text, std::vector<core::UnifiedObjectId> participantIds,
    QStringList identifiers) {
  // Without the databases nothing could confirm the chat: refused before its text goes out.
  if (!_dialogs) throw core::StateError("The Messages database is not open yet");
  std::weak_ptr<const bool> alive = _alive;
  QStringList addresses;
  for (const auto& id : participantIds) addresses << id.as<IMessageObjectId>().nativeValue();
  auto starting = _client.startChat(addresses, text, identifiers);
  const QString guid = co_await std::move(starting);
  core::requireAlive(alive, kModuleOwner);
  // Listening before the sync starts: its first page may be published at once.
  core::Completer<> listed;
  core::Subscription listening =
      _dialogs->dialogs().listen([listed](const auto&) mutable { listed.complete(); });
  auto syncing = _dialogs->sync();
  co_await std::move(syncing);
  core::requireAlive(alive, kModuleOwner);
  // A sync already running answered at its end, and the run owed to this chat is going now; a
  // sync that failed or listed nothing ends the wait too: the chat exists, its text went out.
  core::Subscription settling =
      _dialogs->syncStatus().listen([listed](core::DialogsSyncStatus status) mutable {
        if (status != core::DialogsSyncStatus::inProgress) listed.complete();
      });
  if (_dialogs->syncStatus().value() != core::DialogsSyncStatus::inProgress) listed.complete();
  auto changed = listed.wait();
  co_await changed;
  co_return IMessageObjectId(guid);
}

QCoro::Task<bool> IMessageChatModule::userIdentificatorIsValid(QString identifier) {
  static const QRegularExpression phone(QStringLiteral("^\\+?[\\d-]+$"));
  static const QRegularExpression email(
      QStringLiteral("^[a-zA-Z0-9._%+-]+@[a-zA-Z0-9.-]+\\.[a-zA-Z]{2,}$"));
  co_return phone.match(identifier).hasMatch() || email.match(identifier).hasMatch();
}

void IMessageChatModule::dispose() {
  _syncOnChange.cancel();
  ChatModule::dispose();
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
