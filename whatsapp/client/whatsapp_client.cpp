#include "whatsapp/client/whatsapp_client.h"

#include <QUuid>
#include <cstdlib>

#include "core/wait_with_deadline.h"
#include "whatsapp/client/whatsapp_worker.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

std::exception_ptr noReply(const QString& what, std::chrono::milliseconds timeout) {
  return std::make_exception_ptr(
      core::Error(QStringLiteral("WhatsApp did not answer %1 within %2 s")
                      .arg(what)
                      .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count())
                      .toStdString()));
}

}  // namespace

WhatsappClient::WhatsappClient(QString localSqlitePath, OnError onError, WhatsappOptions options,
                               const core::Clock& clock)
    : _localSqlitePath(std::move(localSqlitePath)),
      _onError(std::move(onError)),
      _options(std::move(options)),
      _clock(clock),
      _context(std::make_unique<QObject>()),
      _evaluations({.timedOut =
                        [](core::Completer<json>& answer, const QString&,
                           std::chrono::milliseconds timeout) {
                          answer.fail(noReply("an evaluation", timeout));
                        },
                    .closed =
                        [](core::Completer<json>& answer, const QString&) {
                          answer.fail(std::make_exception_ptr(
                              core::StateError("The WhatsApp client was closed")));
                        }}),
      _lastCheck(clock.now()) {}

WhatsappClient::~WhatsappClient() {
  _evaluations.close();
  _responses.reset();
  _worker.reset();
}

QCoro::Task<> WhatsappClient::init() {
  core::Completer<> ready;
  _ready = ready;
  // The old worker's replies are no longer wanted, queued ones included.
  const int generation = ++_generation;
  _responses.reset();
  _worker.reset();
  // Requests wait for the new worker's port rather than going to the ended one's.
  _requestPort.reset();
  _responses.emplace(core::contextPort<IsolatedClientResponse>(
      _context.get(), [this, generation](IsolatedClientResponse response) {
        if (generation == _generation) dispatch(std::move(response));
      }));
  _worker = std::make_unique<WhatsappWorker>(
      WhatsappWorkerStart{_responses->sendPort(), _options, _localSqlitePath});
  _worker->start();
  auto arrival = ready.wait();
  co_await arrival;
}

void WhatsappClient::dispatch(IsolatedClientResponse response) {
  if (auto* wa = std::get_if<IsolatedClientWaResponse>(&response)) {
    _eventsStream.add(wa->event);
    if (const auto* qr = std::get_if<QrReceivedEvent>(&wa->event)) {
      _qrCodeNotifier.set(qr->payload);
    } else if (std::holds_alternative<ReadyEvent>(wa->event)) {
      _qrCodeNotifier.set(std::nullopt);
      _ready.complete();
    }
  } else if (auto* announced = std::get_if<IsolatedClientSendPortResponse>(&response)) {
    _requestPort = announced->sendPort;
    for (auto& request : std::exchange(_unsent, {})) _requestPort->send(std::move(request));
  } else if (auto* success = std::get_if<IsolatedClientSuccessEvaluateResponse>(&response)) {
    _evaluations.answer(success->id, std::move(success->result));
  } else if (auto* failure = std::get_if<IsolatedClientErrorEvaluateResponse>(&response)) {
    _evaluations.fail(failure->id, [&](const QString&) {
      return std::make_exception_ptr(core::Error(failure->error.toStdString()));
    });
  } else if (auto* error = std::get_if<IsolatedClientError>(&response)) {
    if (_onError) _onError(error->error);
  } else if (auto* media =
                 std::get_if<IsolatedClientSuccessDownloadMessageMediaResponse>(&response)) {
    if (auto found = _downloads.find(media->messageId); found != _downloads.end()) {
      found->second.complete(media->media);
      _downloads.erase(found);
    }
  } else if (auto* lost = std::get_if<IsolatedClientErrorDownloadMessageMediaResponse>(&response)) {
    if (auto found = _downloads.find(lost->messageId); found != _downloads.end()) {
      found->second.fail(std::make_exception_ptr(core::Error(lost->error.toStdString())));
      _downloads.erase(found);
    }
  }
}

void WhatsappClient::post(IsolatedClientRequest request) {
  if (_requestPort) {
    _requestPort->send(std::move(request));
  } else {
    _unsent.push_back(std::move(request));
  }
}

QCoro::Task<json> WhatsappClient::evaluateJson(QString script, json args) {
  const auto id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // Registered before the request leaves, so no reply can slip past.
  auto reply = _evaluations.call(id, script, kReplyTimeout);
  post(IsolatedClientEvaluateRequest{id, std::move(script), std::move(args)});
  co_return co_await std::move(reply);
}

QCoro::Task<MessageMediaModel> WhatsappClient::downloadMessageMedia(QString messageId,
                                                                    QString directory) {
  // Callers waiting for one message at the same time share its one download.
  auto found = _downloads.find(messageId);
  if (found == _downloads.end() || found->second.isCompleted()) {
    found = _downloads.insert_or_assign(messageId, core::Completer<MessageMediaModel>()).first;
    post(IsolatedClientDownloadMessageMediaRequest{messageId, std::move(directory)});
  }
  auto download = found->second;
  co_return co_await core::waitWithDeadline(download, kReplyTimeout,
                                            noReply("the media download", kReplyTimeout));
}

QCoro::Task<> WhatsappClient::checkConnection() {
  if (!_worker) throw core::StateError("Client is not initialized");
  const auto now = _clock.now();
  const auto minutes =
      std::abs(std::chrono::duration_cast<std::chrono::minutes>(now - _lastCheck).count());
  _lastCheck = now;
  if (minutes > kRespawnAfter.count()) {
    co_await init();
  } else {
    core::Completer<bool> pong;
    _worker->ping(pong);
    auto answered = core::waitWithDeadline(pong, kPingTimeout, false);
    const bool alive = co_await std::move(answered);
    if (!alive) co_await init();
  }
  if (_requestPort) _requestPort->send(IsolatedClientCheckConnectionRequest{});
}

void WhatsappClient::destroy() {
  if (_requestPort) _requestPort->send(IsolatedClientDestroyRequest{});
}

void WhatsappClient::logout() {
  if (_requestPort) _requestPort->send(IsolatedClientLogoutRequest{});
}

}  // namespace lumra::whatsapp
