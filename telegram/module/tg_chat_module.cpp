#include "telegram/module/tg_chat_module.h"

#include <QTimer>
#include <algorithm>

#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ids/telegram_object_id.h"
#include "core/ids/unified_object_id_mapper.h"
#include "telegram/engine/accounts/current_account.h"
#include "telegram/engine/accounts/tdlib_multi_manager.h"
#include "telegram/engine/l10n/s.h"
#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "telegram/engine/runtime/settings.h"
#include "telegram/engine/runtime/tdlib_runner.h"
#include "telegram/engine/tdlib/td_fields.h"

namespace lumra::telegram {

namespace {

using namespace std::chrono_literals;
// How long a new chat is given to appear before its id is handed out.
constexpr auto kNewChatSettleTime = 500ms;

QCoro::Task<> wait(std::chrono::milliseconds time) {
  core::Completer<> elapsed;
  QTimer::singleShot(time, [elapsed]() mutable { elapsed.complete(); });
  co_await elapsed.wait();
}

// A question that fails counts as finding nobody.
QCoro::Task<std::optional<std::int64_t>> orNobody(QCoro::Task<std::optional<std::int64_t>> asking) {
  try {
    co_return co_await std::move(asking);
  } catch (...) {
    co_return std::nullopt;
  }
}

bool isReady(const AuthorizationState& state) {
  return std::holds_alternative<AuthorizationStateReady>(state);
}

// What the engine reaches of a module: the receive path carries TDLib's report that a client
// closed, and the accounts use the connectivity and the thumbnails.
struct EngineParts {
  std::unique_ptr<TdlibReceiveManager> receive;
  std::unique_ptr<platform::Connectivity> connectivity;
  std::unique_ptr<platform::VideoThumbnails> videoThumbnails;
};

// The parts go only after every account has ended, and after the start on its way (called off)
// has ended too.
QCoro::Task<> endAccounts([[maybe_unused]] EngineParts parts,
                          std::optional<core::Completer<>> started) {
  co_await TdlibMultiManager::instance().dispose();
  if (!started) co_return;
  auto ended = started->wait();
  co_await ended;
}

// Completes `ended` as it goes, however the start it belongs to ended.
struct CompletedOnEnd {
  core::Completer<> ended;
  ~CompletedOnEnd() { ended.complete(); }
};

}  // namespace

TgChatModule::TgChatModule(core::AppLogger& logger, MessageTypeUtils messageTypeUtils,
                           TgRepositoryFactories factories, TgEngineServices engine)
    : _logger(logger),
      _messageTypeUtils(std::move(messageTypeUtils)),
      _factories(std::move(factories)),
      _engine(std::move(engine)) {}

TgChatModule::~TgChatModule() = default;

TdlibProvidersCombine& TgChatModule::currentProviders() {
  return CurrentAccount::instance().user().providers();
}

TdlibProvidersCombine* TgChatModule::runningProviders() {
  auto* user = TdlibMultiManager::instance().fromClientId(CurrentAccount::instance().state());
  return user ? &user->providers() : nullptr;
}

void TgChatModule::registerMappers() {
  core::UnifiedObjectIdMapper::registerKind<core::TelegramObjectId>();
}

QCoro::Task<> TgChatModule::init() {
  status().set(core::ChatModuleStatus::initing);
  const std::weak_ptr<const bool> alive = _alive;
  auto obtaining = _engine.library->obtain([this, alive](double progress) {
    if (!alive.expired()) _initProgress.set(std::clamp(progress, 0.0, 1.0) * 0.9);
  });
  _libraryPath = co_await std::move(obtaining);
  if (alive.expired()) co_return;
  _initProgress.set(0.9);
  S::load();
  // The engine's lines reach the app's logger through its logging category.
  co_await Settings::start(_engine.parameters.supportFolder);
  if (alive.expired()) co_return;
  _initProgress.set(0.95);
  try {
    co_await startEngine();
  } catch (...) {
    // Called off by the module's end.
    if (alive.expired()) co_return;
    throw;
  }
  if (alive.expired()) co_return;
  _initProgress.set(1.0);
  CurrentAccount::instance().setClientId(TdlibMultiManager::instance().clientIds().front());

  const ProvidersOf providers = &TgChatModule::currentProviders;
  _dialogs = _factories.dialogs ? _factories.dialogs(providers) : nullptr;
  _participants =
      _dialogs && _factories.participants ? _factories.participants(*_dialogs, providers) : nullptr;
  _sendLater = _factories.sendLater ? _factories.sendLater(providers) : nullptr;
  followCurrentAccount();
}

QCoro::Task<> TgChatModule::startEngine() {
  if (_libraryPath.isEmpty()) throw core::StateError("TDLib's library is not in place yet");
  const CompletedOnEnd started{_engineStart.emplace()};
  // A connection that failed stays failed.
  if (!_receive || _receive->failed())
    _receive = std::make_unique<TdlibReceiveManager>(_libraryPath);
  TdlibMultiManager::instance().setEnvironment({.receive = _receive.get(),
                                                .dylibPath = _libraryPath,
                                                .connectivity = _engine.connectivity.get(),
                                                .videoThumbnails = _engine.videoThumbnails.get(),
                                                .parameters = _engine.parameters});
  co_await TdlibRunner::fromUIThread();
}

void TgChatModule::followCurrentAccount() {
  _accountStarted = core::Completer<>();
  auto& current = CurrentAccount::instance();
  _logOuts = current.listenLogOut([this, followed = current.state()](const int& clientId) {
    if (clientId == followed) onLogOut();
  });
  auto& providers = currentProviders();
  _authStates = providers.authorizationState.listen(
      [this](const AuthorizationState& state) { onAuthStateChanged(state); });
  onAuthStateChanged(providers.authorizationState.state());
  _connectionStates = providers.connectionState.listen(
      [this](const nlohmann::json& state) { onConnectionStateChanged(state); });
}

void TgChatModule::onAuthStateChanged(const AuthorizationState& state) {
  if (!std::holds_alternative<AuthorizationStateLoading>(state) && !_accountStarted.isCompleted())
    _accountStarted.complete();
  // States are values: the same one handed over again (by the stream and by a connection
  // becoming ready) changes nothing.
  if (_lastState == state) return;
  _lastState = state;
  if (isReady(state)) {
    status().set(core::ChatModuleStatus::ready);
    if (!_ready.isCompleted()) _ready.complete();
    if (_dialogs) core::fireAndForget(_dialogs->sync(), "TgChatModule sync");
    return;
  }
  status().set(core::ChatModuleStatus::unauthorized);
  if (std::holds_alternative<AuthorizationStateClosed>(state))
    core::fireAndForget(reconnectOnce(), "TgChatModule reconnect");
}

void TgChatModule::onLogOut() {
  // The engine ends the account next, and with it what the repositories read: they let go of
  // it first. Its Closed state never reaches this module, so the reconnect starts here; it
  // waits until the engine has dealt with the log-out.
  if (_ready.isCompleted()) _ready = core::Completer<>();
  tearDown();
  status().set(core::ChatModuleStatus::unauthorized);
  core::fireAndForget(reconnectOnce(), "TgChatModule reconnect");
}

void TgChatModule::onConnectionStateChanged(const nlohmann::json& state) {
  if (td::typeOf(state) != "connectionStateReady") return;
  try {
    onAuthStateChanged(currentProviders().authorizationState.state());
  } catch (const std::exception&) {
    // No current account: its reconnect follows the account's own states.
  }
}

QCoro::Task<> TgChatModule::checkConnection() {
  // The start under way brings the account up; a failed one is not the check's to mend.
  if (status().value() == core::ChatModuleStatus::initing) co_return;
  std::optional<AuthorizationState> state = _lastState;
  try {
    state = currentProviders().authorizationState.state();
  } catch (const std::exception&) {
  }
  if (!state || !isReady(*state)) {
    co_await reconnectOnce();
  } else if (status().value() == core::ChatModuleStatus::ready && _dialogs) {
    co_await _dialogs->sync();
  }
}

void TgChatModule::tearDown() {
  if (_dialogs) _dialogs->clearData();
  if (_sendLater) _sendLater->clearData();
  if (_participants) _participants->clearData();
  _identifiers.clear();
  _authStates.cancel();
  _connectionStates.cancel();
  _logOuts.cancel();
  _lastState.reset();
}

QCoro::Task<> TgChatModule::reconnect() {
  // Those waiting for the ready signal keep waiting for the next one.
  if (_ready.isCompleted()) _ready = core::Completer<>();
  tearDown();
  const std::weak_ptr<const bool> alive = _alive;
  // A log-out the engine is handling deletes its account and starts database 0 first.
  co_await CurrentAccount::instance().logOutsHandled();
  if (alive.expired()) co_return;
  co_await TdlibMultiManager::instance().dispose();
  if (alive.expired()) co_return;
  co_await startEngine();
  if (alive.expired()) co_return;
  CurrentAccount::instance().setClientId(TdlibMultiManager::instance().clientIds().front());
  followCurrentAccount();
}

QCoro::Task<> TgChatModule::reconnectOnce() {
  if (_reconnecting) {
    if (!_followUp) _followUp = core::Completer<>();
    auto followed = _followUp->wait();
    co_await followed;
    co_return;
  }
  _reconnecting = true;
  const std::weak_ptr<const bool> alive = _alive;
  std::exception_ptr error;
  try {
    co_await reconnect();
  } catch (...) {
    error = std::current_exception();
  }
  // Two Closed states must not tear down an engine that is starting: the second waits until
  // the account just started has left loading.
  bool started = !error;
  while (!alive.expired() && _followUp) {
    if (started) {
      auto leftLoading = _accountStarted.wait();
      co_await leftLoading;
      if (alive.expired()) co_return;
    }
    core::Completer<> followUp = *std::exchange(_followUp, std::nullopt);
    try {
      co_await reconnect();
      started = true;
      followUp.complete();
    } catch (...) {
      started = false;
      followUp.fail(std::current_exception());
    }
  }
  if (alive.expired()) co_return;
  _reconnecting = false;
  if (error) std::rethrow_exception(error);
}

QCoro::Task<> TgChatModule::logout() {
  status().set(core::ChatModuleStatus::unauthorized);
  co_await ChatModule::logout();
  auto& current = CurrentAccount::instance();
  auto& accounts = TdlibMultiManager::instance();
  const int clientId = current.state();
  // This path ends and deletes the account itself: the module stops following it and the
  // engine's own log-out handling stands back, so the account is deleted once and database 0
  // starts only in the reconnect below.
  _authStates.cancel();
  _connectionStates.cancel();
  current.reset();
  const std::weak_ptr<const bool> alive = _alive;
  if (auto* user = accounts.fromClientId(clientId)) {
    try {
      co_await user->providers().authorizationState.logout();
    } catch (const std::exception&) {
      // TDLib's own log-out failing leaves the deletion below to end the account.
    }
  }
  if (alive.expired()) co_return;
  // An account another path already deleted counts as deleted.
  if (accounts.fromClientId(clientId) || accounts.isDeleting(clientId))
    co_await accounts.deleteAccount(clientId);
  auto& settings = Settings::instance();
  settings.put(V1Settings::currentSetupStep, 3);
  const auto running = accounts.clientIds();
  settings.put(V1Settings::lastDatabaseId,
               running.empty() ? 0 : accounts.fromClientId(running.front())->databaseId());
  co_await reconnectOnce();
}

void TgChatModule::dispose() {
  tearDown();
  // A module started next (a sign-in straight after the app's sign-out) must not take up an
  // ending account: none is current, and its start waits for these to end.
  CurrentAccount::instance().reset();
  // A start on its way (a reconnect after TDLib closed a client) stops at its next step instead
  // of reaching these parts once they are freed.
  auto& accounts = TdlibMultiManager::instance();
  if (accounts.environment().receive == _receive.get()) accounts.withdrawEnvironment();
  core::fireAndForget(endAccounts({std::move(_receive), std::move(_engine.connectivity),
                                   std::move(_engine.videoThumbnails)},
                                  _engineStart),
                      "TgChatModule dispose");
  ChatModule::dispose();
}

QCoro::Task<> TgChatModule::sendFcmToken(QString token) {
  auto ready = _ready.wait();
  co_await ready;
  auto registering =
      currentProviders().users.registerDevice({{"@type", "deviceTokenFirebaseCloudMessaging"},
                                               {"token", token.toStdString()},
                                               {"encrypt", false}});
  co_await std::move(registering);
}

QCoro::Task<core::UnifiedObjectId> TgChatModule::createChat(
    std::optional<QString> title, QString text, std::vector<core::UnifiedObjectId> participantIds,
    QStringList identifiers) {
  std::vector<std::int64_t> userIds;
  for (const auto& id : participantIds)
    userIds.push_back(id.as<core::TelegramObjectId>().nativeValue());
  std::vector<QCoro::Task<std::optional<std::int64_t>>> lookUps;
  for (const QString& identifier : identifiers)
    lookUps.push_back(findUserIdByUserIdentificator(identifier));
  QStringList unresolved;
  for (qsizetype i = 0; i < identifiers.size(); ++i) {
    const auto userId = co_await std::move(lookUps[i]);
    if (userId) {
      userIds.push_back(*userId);
    } else {
      unresolved << identifiers[i];
    }
  }
  if (!unresolved.isEmpty()) {
    throw core::NotFoundError("Failed to find user id for unknown participant: " +
                              unresolved.join(", ").toStdString());
  }
  auto& chats = currentProviders().chats;
  auto creating = userIds.size() == 1 ? chats.createPersonChat(userIds.front())
                                      : chats.createBasicGroupChat(
                                            title.value_or(QString()).toStdString(), userIds);
  const std::int64_t chatId = co_await std::move(creating);
  const core::TelegramObjectId dialogId(chatId);
  if (_dialogs) {
    auto sending =
        _dialogs->sendMessage(std::make_shared<const core::SendTextMessageDTO>(dialogId, text));
    co_await std::move(sending);
  }
  co_await wait(kNewChatSettleTime);
  co_return dialogId;
}

QCoro::Task<bool> TgChatModule::userIdentificatorIsValid(QString identifier) {
  const auto userId = co_await findUserIdByUserIdentificator(identifier);
  co_return userId.has_value();
}

QCoro::Task<std::optional<std::int64_t>> TgChatModule::findUserIdByUserIdentificator(
    QString identifier) {
  if (const auto cached = _identifiers.constFind(identifier); cached != _identifiers.cend())
    co_return *cached;
  auto* providers = runningProviders();
  if (!providers) co_return std::nullopt;
  auto& users = providers->users;
  auto byPhone = orNobody(users.findUserIdByPhoneNumber(identifier.toStdString()));
  auto byName = orNobody(users.findUserIdByUsername(identifier.toStdString()));
  const auto phoneUser = co_await std::move(byPhone);
  const auto nameUser = co_await std::move(byName);
  const auto found = phoneUser ? phoneUser : nameUser;
  if (found) _identifiers.insert(identifier, *found);
  co_return found;
}

}  // namespace lumra::telegram
