#pragma once

#include <QHash>
#include <functional>
#include <memory>

#include "core/chat_module/chat_module.h"
#include "core/completer.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/logging/app_logger.h"
#include "platform/connectivity/connectivity.h"
#include "platform/video_thumbnails/video_thumbnails.h"
#include "telegram/engine/accounts/tdlib_parameters.h"
#include "telegram/engine/media/message_type_utils.h"
#include "telegram/engine/providers/authorization_state.h"
#include "telegram/module/tdlib_library_source.h"

namespace lumra::telegram {

class TdlibProvidersCombine;
class TdlibReceiveManager;

// The current account's providers; throws when the current account does not run.
using ProvidersOf = std::function<TdlibProvidersCombine&()>;

// How the module builds its repositories; a factory returning null offers none.
struct TgRepositoryFactories {
  std::function<std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(ProvidersOf)>
      dialogs;
  // Given the repository `dialogs` made.
  std::function<std::unique_ptr<core::MessengerParticipantsRepository>(
      core::DialogsRepository<core::UnifiedDialogEntity>&, ProvidersOf)>
      participants;
  std::function<std::unique_ptr<core::SendLaterRepository>(ProvidersOf)> sendLater;
};

// What the module starts the engine with.
struct TgEngineServices {
  std::unique_ptr<TdlibLibrarySource> library;
  std::unique_ptr<platform::Connectivity> connectivity;
  std::unique_ptr<platform::VideoThumbnails> videoThumbnails;
  TdlibParametersSource parameters;
};

// Telegram as a chat module: starts the engine inside the app (publishing its progress),
// follows the current account's sign-in and connection and maps them onto the module status,
// reconnects by ending every account and starting them again, and creates chats. GUI thread
// only.
class TgChatModule final : public core::ChatModule<core::UnifiedDialogEntity> {
 public:
  TgChatModule(core::AppLogger& logger, MessageTypeUtils messageTypeUtils,
               TgRepositoryFactories factories, TgEngineServices engine);
  ~TgChatModule() override;

  core::MessengerId messengerId() const override { return core::MessengerId::telegram; }
  core::DialogsRepository<core::UnifiedDialogEntity>* dialogsRepository() const override {
    return _dialogs.get();
  }
  core::MessengerParticipantsRepository* participantsRepository() const override {
    return _participants.get();
  }
  core::SendLaterRepository* sendLaterRepository() const override { return _sendLater.get(); }

  void registerMappers() override;
  QCoro::Task<> init() override;
  QCoro::Task<> checkConnection() override;
  QCoro::Task<> logout() override;
  void dispose() override;
  QCoro::Task<> sendFcmToken(QString token) override;
  QCoro::Task<core::UnifiedObjectId> createChat(std::optional<QString> title, QString text,
                                                std::vector<core::UnifiedObjectId> participantIds,
                                                QStringList identifiers) override;
  QCoro::Task<bool> userIdentificatorIsValid(QString identifier) override;
  // The user of a phone number or user name, nobody while no account runs; found ones are
  // remembered until the next reconnect.
  QCoro::Task<std::optional<std::int64_t>> findUserIdByUserIdentificator(QString identifier);

  // The engine's start, from 0.0 to 1.0.
  core::ValueNotifier<double>& initProgress() { return _initProgress; }
  const MessageTypeUtils& messageTypeUtils() const { return _messageTypeUtils; }
  core::AppLogger& logger() const { return _logger; }

  void onAuthStateChanged(const AuthorizationState& state);
  void onConnectionStateChanged(const nlohmann::json& state);

 private:
  QCoro::Task<> startEngine();
  void followCurrentAccount();
  // The engine handles a log-out of the followed account that TDLib reported by itself.
  void onLogOut();
  void tearDown();
  QCoro::Task<> reconnect();
  // One reconnect at a time; one asked for meanwhile runs once after it.
  QCoro::Task<> reconnectOnce();
  static TdlibProvidersCombine& currentProviders();
  // Null while no account runs.
  static TdlibProvidersCombine* runningProviders();

  core::AppLogger& _logger;
  MessageTypeUtils _messageTypeUtils;
  TgRepositoryFactories _factories;
  TgEngineServices _engine;
  QString _libraryPath;
  std::unique_ptr<TdlibReceiveManager> _receive;
  // The latest engine start, completed once it has ended, however it ended.
  std::optional<core::Completer<>> _engineStart;

  std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>> _dialogs;
  std::unique_ptr<core::MessengerParticipantsRepository> _participants;
  std::unique_ptr<core::SendLaterRepository> _sendLater;

  core::ValueNotifier<double> _initProgress{0.0};
  core::Completer<> _ready;
  // Completed once the followed account reports a state past loading, that is once it has
  // been handed its parameters: a reconnect asked for meanwhile waits for it.
  core::Completer<> _accountStarted;
  core::Subscription _authStates;
  core::Subscription _connectionStates;
  core::Subscription _logOuts;
  // The last state seen, by identity: the same delivery handled twice changes nothing.
  std::optional<AuthorizationState> _lastState;
  QHash<QString, std::int64_t> _identifiers;
  bool _reconnecting = false;
  // Settled by the reconnect asked for while one ran.
  std::optional<core::Completer<>> _followUp;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::telegram
