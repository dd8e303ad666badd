#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/clock.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/json_support.h"
#include "core/observable.h"
#include "core/ports/port.h"
#include "core/request_registry.h"
#include "whatsapp/client/whatsapp_options.h"
#include "whatsapp/client/whatsapp_worker_messages.h"
#include "whatsapp/models/chat_model.h"
#include "whatsapp/models/client_info_model.h"
#include "whatsapp/models/contact_model.h"
#include "whatsapp/models/reaction_model.h"

namespace lumra::whatsapp {

class WhatsappWorker;

// The UI thread's side of the WhatsApp worker: starts (and replaces) the worker, posts requests
// to it, matches its replies to the waiting callers by id, republishes its events and holds the
// sign-in QR code. Every WhatsApp operation is a script evaluated in the page through
// `evaluate`. GUI thread only.
class WhatsappClient {
 public:
  using OnError = std::function<void(const QString& error, const core::StackTrace& stackTrace)>;

  static constexpr std::chrono::milliseconds kPingTimeout{1'000};
  // A check after a longer pause starts a new worker without asking the old one.
  static constexpr std::chrono::minutes kRespawnAfter{10};
  // How long a caller waits for the worker's reply, the wait for its request port included.
  static constexpr std::chrono::milliseconds kReplyTimeout{120'000};
  // The browser's own close, then the end of what is left of it.
  static constexpr std::chrono::milliseconds kDestroyTimeout{20'000};
  // How long a caller that gave up waits for the worker to say whether its request reached the
  // page; a worker silent that long leaves the outcome unknown.
  static constexpr std::chrono::milliseconds kCancelTimeout{5'000};
  // How long a send whose answer was lost waits for the page to tell what became of it.
  static constexpr std::chrono::milliseconds kSettleTimeout{15'000};

  WhatsappClient(QString localSqlitePath, OnError onError, WhatsappOptions options,
                 const core::Clock& clock);
  // Ends the worker without waiting for it; the browser keeps running unless `destroy` ended
  // it, or the worker was still launching it.
  ~WhatsappClient();
  WhatsappClient(const WhatsappClient&) = delete;
  WhatsappClient& operator=(const WhatsappClient&) = delete;

  // Starts a worker (ending the previous one, whose pending requests fail at once) and returns
  // at the page's first ready report, which on a fresh profile means after the QR code was
  // scanned. A caller of an earlier `init` still waiting returns then too. Fails with the
  // worker's error when its start fails, once that error went to `onError`.
  QCoro::Task<> init();

  core::EventStream<WhatsappEvent>& eventsStream() { return _eventsStream; }
  core::ValueNotifier<std::optional<QString>>& qrCodeNotifier() { return _qrCodeNotifier; }

  // Pings the worker (or starts a new one when the last check is over ten minutes back or the
  // ping went unanswered), then asks it to test the page. Returns quietly when the client goes
  // during the ping.
  QCoro::Task<> checkConnection();
  // Fails every request, closes the browser and ends the worker; returns once no browser of
  // ours runs any more (closed, else killed after a bound). The client is not used afterwards.
  QCoro::Task<> destroy();
  // Signs the page out and deletes the profile; returns once that has ended, or the worker
  // ended without it. Does nothing before the worker announced its request port.
  QCoro::Task<> logout();

  // The script's result as T. Without one, the failure tells what became of the script:
  // PageScriptError (it threw in the page), RequestNotRunError (it never reached the page, and
  // never will, also when its caller gave up first) or OutcomeUnknownError (it went to the page
  // and its answer was lost, so it may run still).
  template <typename T = nlohmann::json>
  QCoro::Task<T> evaluate(QString script, nlohmann::json args = nlohmann::json::array(),
                          std::chrono::milliseconds timeout = kReplyTimeout);

  QCoro::Task<MessageMediaModel> downloadMessageMedia(QString messageId, QString directory);

  // The operations, each one script in the page; ids are serialized WhatsApp ids, message ids
  // serialized message keys. Defined in whatsapp_client_operations.cpp.
  struct GetMessagesOptions {
    int limit = 20;
    std::optional<QString> newerThanMessageId{};
    std::optional<QString> olderThanMessageId{};
  };
  QCoro::Task<std::vector<ChatModel>> getChats();
  QCoro::Task<ChatModel> getChatById(QString chatId);
  // Newest first.
  QCoro::Task<std::vector<MessageModel>> getMessages(QString chatId, GetMessagesOptions options);
  QCoro::Task<bool> syncChat(QString chatId);
  // A fresh id for a send, of the form the page gives its own new messages.
  static QString newSendId();
  // A caller's own send id in the page's form: one in that form already stays as it is, any
  // other maps to one, always the same.
  static QString sendIdOf(const QString& callerId);
  // Sends once under `sendId`: sending again under it answers the first send, made or still
  // running, instead of making a second copy. The sent message, none when the page did not hand
  // it out; MessageNotSentError when the text is known not to have gone out (the page does not
  // know the chat, the quoted message is missing, the request never reached the page); any
  // other failure leaves its fate unknown.
  QCoro::Task<std::optional<MessageModel>> sendMessage(
      QString chatId, QString text, std::optional<nlohmann::json> options = std::nullopt,
      QString sendId = newSendId());
  QCoro::Task<std::optional<MessageModel>> sendReplyMessage(QString chatId, QString quotedMessageId,
                                                            QString text,
                                                            QString sendId = newSendId());
  QCoro::Task<> sendSeen(QString chatId);
  // Muted without end when `until` is none.
  QCoro::Task<> muteChat(QString chatId, std::optional<QDateTime> until = std::nullopt);
  QCoro::Task<> unmuteChat(QString chatId);
  QCoro::Task<MessageModel> getRepliedMessage(QString messageId);
  QCoro::Task<std::vector<ReactionModel>> getReactionsByMessageId(QString messageId);
  QCoro::Task<> sendReactionToMessage(QString messageId, QString reaction);
  QCoro::Task<ClientInfoModel> getMe();
  QCoro::Task<ContactModel> getContactById(QString contactId);
  QCoro::Task<std::optional<QString>> getContactAboutInfo(QString contactId);
  QCoro::Task<std::optional<QString>> getProfilePicUrl(QString contactId);
  QCoro::Task<CreateGroupResponse> createGroup(QString title, QStringList participants);
  QCoro::Task<std::optional<WidModel>> getWidByPhoneNumber(QString phone);
  QCoro::Task<std::optional<WidModel>> getChatIdWithExactParticipantIds(QStringList participantIds);

 private:
  struct PendingDownload {
    core::Completer<MessageMediaModel> media;
    int generation = 0;
  };
  struct EvaluationLabel {
    int generation = 0;  // of the worker it went to
    QString id;
  };
  // An evaluation whose caller gave up, waiting to hear whether it reached the page.
  struct GivenUpLabel {
    int generation = 0;
    QString error;  // the time-out, told the caller
  };

  // An answer queued before the client went resumes its caller after it: nothing more of the
  // client, nor of what its caller built on it, may be used then.
  static void throwIfClosed(const std::weak_ptr<const bool>& alive);
  void dispatch(IsolatedClientResponse response);
  void post(IsolatedClientRequest request);
  void flushUnsent();
  void failUnsent(const QString& error);
  void failEarlierWorkers(const QString& error);
  void forgetDownload(const QString& messageId, const core::Completer<MessageMediaModel>& media);
  void giveUp(core::Completer<nlohmann::json>& answer, const EvaluationLabel& label,
              std::chrono::milliseconds timeout);
  QCoro::Task<nlohmann::json> evaluateJson(QString script, nlohmann::json args,
                                           std::chrono::milliseconds timeout);
  QCoro::Task<nlohmann::json> settleSend(QString chatId, QString sendId);

  QString _localSqlitePath;
  OnError _onError;
  WhatsappOptions _options;
  const core::Clock& _clock;
  std::unique_ptr<QObject> _context;
  int _generation = 0;
  std::optional<core::Port<IsolatedClientResponse>> _responses;
  std::unique_ptr<WhatsappWorker> _worker;
  std::optional<core::SendPort<IsolatedClientRequest>> _requestPort;
  // Requests made before the worker announced its port, sent once it does unless their caller
  // gave up meanwhile.
  std::vector<IsolatedClientRequest> _unsent;
  core::Completer<> _ready;
  core::RequestRegistry<QString, nlohmann::json, EvaluationLabel> _evaluations;
  // Settled by the script's late answer, else by the worker's answer to the cancel.
  core::RequestRegistry<QString, nlohmann::json, GivenUpLabel> _givenUp;
  std::map<QString, PendingDownload> _downloads;
  core::EventStream<WhatsappEvent> _eventsStream;
  core::ValueNotifier<std::optional<QString>> _qrCodeNotifier;
  core::Clock::TimePoint _lastCheck;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

template <typename T>
QCoro::Task<T> WhatsappClient::evaluate(QString script, nlohmann::json args,
                                        std::chrono::milliseconds timeout) {
  auto reply = evaluateJson(std::move(script), std::move(args), timeout);
  auto result = co_await std::move(reply);
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    co_return result;
  } else {
    try {
      co_return result.template get<T>();
    } catch (const nlohmann::json::exception& error) {
      throw core::TypeError(std::string("Unexpected result of the page: ") + error.what());
    }
  }
}

}  // namespace lumra::whatsapp
