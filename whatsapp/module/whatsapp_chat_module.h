#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <tuple>

#include "core/chat_module/chat_module.h"
#include "core/clock.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/observable.h"
#include "whatsapp/browser/chrome_download_status.h"
#include "whatsapp/browser/chromium_utils.h"
#include "whatsapp/client/whatsapp_client.h"
#include "whatsapp/module/wa_dialogs_repository.h"
#include "whatsapp/module/wa_participants_repository.h"

namespace lumra::whatsapp {

// How the module builds its repositories over each new client.
struct WhatsappRepositoryFactories {
  std::function<std::unique_ptr<WaDialogsRepository>(WhatsappClient&)> dialogs;
  std::function<std::unique_ptr<WaParticipantsRepository>(WhatsappClient&)> participants;
};

// Where the module keeps its state and finds the web client.
struct WhatsappModuleSettings {
  // The app database, whose "puppeteer_url" table the worker keeps.
  QString appDatabasePath;
  // The browser profile goes under "whatsapp-cache" here.
  QString cacheFolder;
  WhatsappWebSettings web{};
};

// The one WhatsApp account as a chat module: fetches the browser on first use, starts the web
// client and its repositories, and follows the client's sign-in on the module status. Each
// start replaces the client and repositories of the previous one; the browser outlives them
// all until the app closes. GUI thread only.
class WhatsappChatModule final : public core::ChatModule<core::UnifiedDialogEntity> {
 public:
  // The error with the stack trace of where it was caught.
  using OnError = WhatsappClient::OnError;

  WhatsappChatModule(WhatsappModuleSettings settings, OnError onError,
                     core::SendLaterRepository& sendLater, WhatsappRepositoryFactories factories,
                     std::unique_ptr<ChromiumUtils> chromium, const core::Clock& clock);
  ~WhatsappChatModule() override;

  core::MessengerId messengerId() const override { return core::MessengerId::whatsapp; }
  WaDialogsRepository* dialogsRepository() const override { return _dialogs.get(); }
  WaParticipantsRepository* participantsRepository() const override { return _participants.get(); }
  core::SendLaterRepository* sendLaterRepository() const override { return &_sendLater; }
  // Null before the first start that got a browser.
  WhatsappClient* client() const { return _client.get(); }
  core::EventStream<ChromeDownloadStatus>& chromeDownloadStatusStream() { return _downloadStatus; }
  // Why the latest start ended at none, kept from before the status changed; none while a start
  // runs or once one succeeded.
  const std::optional<QString>& startError() const { return _startError; }
  // Told once a client's repositories were disposed, before they and the client go, and once
  // a new client's are in place: what holds on to their dialogs lets go of them.
  core::ChangeNotifier& clientChanges() { return _clientChanges; }

  void registerMappers() override;
  // Returns once the page first reports ready, or early when the browser could not be fetched
  // or the client could not start; then the status is none.
  QCoro::Task<> init() override;
  QCoro::Task<> checkConnection() override;
  // Closes the browser, then ends the worker, even when the module goes meanwhile.
  QCoro::Task<> onAppWillClose() override;
  // Empties the repositories, then signs the page out; returns once it has.
  QCoro::Task<> logout() override;
  void dispose() override;
  // One participant is their personal chat; more make a group named `title`. Asked again for
  // the same name, text and members after a failure, it goes on from what the first call made:
  // the group it created or may have created, and the send id of its text.
  QCoro::Task<core::UnifiedObjectId> createChat(std::optional<QString> title, QString text,
                                                std::vector<core::UnifiedObjectId> participantIds,
                                                QStringList phoneNumbers) override;
  // False for any failure, also before a client exists.
  QCoro::Task<bool> userIdentificatorIsValid(QString phoneNumber) override;

 private:
  // What a creation that failed had made, kept by its name, text and members.
  using CreationKey = std::tuple<QString, QString, QStringList>;
  struct UnfinishedCreation {
    std::optional<WidModel> chatId;
    // The group's creation had an unknown outcome: it may be there, unnamed by any answer.
    bool mayExist = false;
    QString sendId;
  };

  QCoro::Task<std::optional<QString>> browserPath();
  // Reports why the start ends without a browser.
  void noBrowser(const QString& error);
  UnfinishedCreation takeUnfinished(const CreationKey& key);
  // The group of exactly these members under this name, when the page has one.
  static QCoro::Task<std::optional<WidModel>> findGroup(std::shared_ptr<WhatsappClient> client,
                                                        QString title, QStringList members);
  void onEvent(const WhatsappEvent& event);
  void endClient();

  WhatsappModuleSettings _settings;
  OnError _onError;
  core::SendLaterRepository& _sendLater;
  WhatsappRepositoryFactories _factories;
  std::unique_ptr<ChromiumUtils> _chromium;
  const core::Clock& _clock;

  // Shared with a running close, which keeps it until the browser is gone.
  std::shared_ptr<WhatsappClient> _client;
  std::unique_ptr<WaDialogsRepository> _dialogs;
  std::unique_ptr<WaParticipantsRepository> _participants;
  core::Subscription _eventSubscription;
  core::EventStream<ChromeDownloadStatus> _downloadStatus;
  core::ChangeNotifier _clientChanges;
  std::optional<QString> _startError;
  // Counts the clients started, so that a start learns it was replaced.
  int _starts = 0;
  // The latest sign-out, completed once the page has signed out; a start waits for it.
  std::optional<core::Completer<>> _signingOut;
  std::map<CreationKey, UnfinishedCreation> _unfinished;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::whatsapp
