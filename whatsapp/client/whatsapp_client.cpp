/*
 * Carries scripts and downloads to a worker over ports and settles each waiting caller when the
 * matching reply comes back. A request is registered, then sent, or queued until the worker
 * announces its port, and `dispatch` sorts what returns. An evaluation that runs out of time may
 * move to a second registry, which waits for a late answer or for the worker's word on whether the
 * script got through. Replacing or closing the worker first raises the generation, so that
 * whatever was registered before can be told apart and failed. Without `init` there is no worker
 * and so no answer.
 */
#include "whatsapp/client/whatsapp_client.h"

#include <QSet>
#include <QUuid>
#include <cstdlib>

#include "core/fire_and_forget.h"
#include "core/wait_with_deadline.h"
#include "whatsapp/client/page_request_errors.h"
#include "whatsapp/client/whatsapp_worker.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

std::exception_ptr errorOf(const QString& error) {
  return std::make_exception_ptr(core::Error(error.toStdString()));
}

// The seconds are cut, not rounded: 120000 ms reads as 120 s and 1500 ms as 1 s.
QString noReplyText(const QString& what, std::chrono::milliseconds timeout) {
  return QStringLiteral("WhatsApp did not answer %1 within %2 s")
      .arg(what)
      .arg(std::chrono::duration_cast<std::chrono::seconds>(timeout).count());
}

std::exception_ptr noReply(const QString& what, std::chrono::milliseconds timeout) {
  return errorOf(noReplyText(what, timeout));
}

template <typename Failure>
std::exception_ptr failureOf(const QString& error) {
  return std::make_exception_ptr(Failure(error.toStdString()));
}

std::exception_ptr evaluationFailure(const IsolatedClientErrorEvaluateResponse& failure) {
  // The unknown case leaves the switch and shares the last line with any value outside the enum,
  // so whatever is not clear is reported as an unknown outcome.
  switch (failure.failure) {
    case EvaluationFailure::threw:
      return failureOf<PageScriptError>(failure.error);
    case EvaluationFailure::notRun:
      return failureOf<RequestNotRunError>(failure.error);
    case EvaluationFailure::unknown:
      break;
  }
  return failureOf<OutcomeUnknownError>(failure.error);
}

// Takes both by value, so it can run on after its starter has returned. An exception goes into the
// answer, where the waiting caller gets it.
QCoro::Task<> settleWith(QCoro::Task<json> outcome, core::Completer<json> answer) {
  try {
    answer.complete(co_await std::move(outcome));
  } catch (...) {
    answer.fail(std::current_exception());
  }
}

// Closing goes on whatever is left behind.
QCoro::Task<> waitOrWarn(core::Completer<> done, std::chrono::milliseconds timeout, QString what) {
  try {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout).count();
    co_await core::waitWithDeadline(
        done, timeout,
        errorOf(QStringLiteral("Gave up waiting for %1 after %2 s").arg(what).arg(seconds)));
  } catch (const core::Error& error) {
    // A core::Error, the deadline's own included, ends here as a warning, so the closing steps
    // that follow still run; other exceptions pass on.
    qCWarning(lcPageDriver) << error.what();
  }
}

}  // namespace

WhatsappClient::WhatsappClient(QString localSqlitePath, OnError onError, WhatsappOptions options,
                               const core::Clock& clock)
    : _localSqlitePath(std::move(localSqlitePath)),
      _onError(std::move(onError)),
      _options(std::move(options)),
      _clock(clock),
      _context(std::make_unique<QObject>()),
      _evaluations(
          {.timedOut = [this](
                           core::Completer<json>& answer, const EvaluationLabel& label,
                           std::chrono::milliseconds timeout) { giveUp(answer, label, timeout); },
           .closed =
               [](core::Completer<json>& answer, const EvaluationLabel&) {
                 answer.fail(
                     std::make_exception_ptr(core::StateError("The WhatsApp client was closed")));
               }}),
      _givenUp({.timedOut =
                    [](core::Completer<json>& answer, const GivenUpLabel& label,
                       std::chrono::milliseconds) {
                      // Carries the evaluation's own time-out text, not one about the cancel,
                      // which the caller knows nothing of.
                      answer.fail(failureOf<OutcomeUnknownError>(label.error));
                    },
                .closed =
                    [](core::Completer<json>& answer, const GivenUpLabel& label) {
                      answer.fail(failureOf<OutcomeUnknownError>(label.error));
                    }}),
      _lastCheck(clock.now()) {}

WhatsappClient::~WhatsappClient() {
  _evaluations.close();
  // Downloads and given-up evaluations count as an earlier worker's only once the number has moved
  // on; otherwise the next call would skip them.
  ++_generation;
  failEarlierWorkers(QStringLiteral("The WhatsApp client was closed"));
  _responses.reset();
  // Its tasks may take a while to end: the GUI thread does not wait for them.
  if (_worker) WhatsappWorker::retire(std::move(_worker));
}

QCoro::Task<> WhatsappClient::init() {
  // A settled completer would let this call return at once, so it is renewed; an unsettled one is
  // kept for those already waiting on it.
  if (_ready.isCompleted()) _ready = core::Completer<>();
  // The old worker's replies are no longer wanted, queued ones included, and those waiting for
  // them would wait in vain.
  const int generation = ++_generation;
  _responses.reset();
  // Evaluations made before the first `init` carry generation 0 and fail here too, as never run.
  failEarlierWorkers(QStringLiteral("The WhatsApp worker was replaced before it answered"));
  if (_worker) WhatsappWorker::retire(std::move(_worker));
  // Requests wait for the new worker's port rather than going to the ended one's.
  _requestPort.reset();
  _responses.emplace(core::contextPort<IsolatedClientResponse>(
      _context.get(), [this, generation](IsolatedClientResponse response) {
        // The number is captured when the port is made: once a later `init` raises it from 1 to 2,
        // a reply that still arrives with 1 is dropped.
        if (generation == _generation) dispatch(std::move(response));
      }));
  _worker = std::make_unique<WhatsappWorker>(
      WhatsappWorkerStart{_responses->sendPort(), _options, _localSqlitePath});
  _worker->start();
  // Holds no copy of `_ready`: a client that goes before it is ready fails this wait.
  auto arrival = _ready.wait();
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
    flushUnsent();
  } else if (auto* success = std::get_if<IsolatedClientSuccessEvaluateResponse>(&response)) {
    // The result can be moved into one registry only, so the id is looked up first. Through the
    // second, a late answer still reaches the caller whose time ran out.
    if (_evaluations.contains(success->id)) {
      _evaluations.answer(success->id, std::move(success->result));
    } else {
      _givenUp.answer(success->id, std::move(success->result));
    }
  } else if (auto* failure = std::get_if<IsolatedClientErrorEvaluateResponse>(&response)) {
    const auto describe = [&](const auto&) { return evaluationFailure(*failure); };
    if (!_evaluations.fail(failure->id, describe)) _givenUp.fail(failure->id, describe);
  } else if (auto* cancelled = std::get_if<IsolatedClientCancelEvaluateResponse>(&response)) {
    // A request the worker dropped never ran and may be made again; one it did not drop may have
    // taken effect, so its caller must not assume either way.
    _givenUp.fail(cancelled->id, [&](const GivenUpLabel& label) {
      return cancelled->dropped ? failureOf<RequestNotRunError>(label.error)
                                : failureOf<OutcomeUnknownError>(label.error);
    });
  } else if (auto* error = std::get_if<IsolatedClientError>(&response)) {
    // This worker will never take what waits for its port, nor report the page ready.
    failUnsent(error->error);
    _ready.fail(errorOf(error->error));
    if (_onError) _onError(error->error, error->stackTrace);
  } else if (auto* media =
                 std::get_if<IsolatedClientSuccessDownloadMessageMediaResponse>(&response)) {
    if (auto found = _downloads.find(media->messageId); found != _downloads.end()) {
      found->second.media.complete(media->media);
      _downloads.erase(found);
    }
  } else if (auto* lost = std::get_if<IsolatedClientErrorDownloadMessageMediaResponse>(&response)) {
    if (auto found = _downloads.find(lost->messageId); found != _downloads.end()) {
      found->second.media.fail(errorOf(lost->error));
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

void WhatsappClient::flushUnsent() {
  for (auto& request : std::exchange(_unsent, {})) {
    // A caller that timed out meanwhile must not have its script run late.
    if (auto* evaluate = std::get_if<IsolatedClientEvaluateRequest>(&request);
        evaluate && !_evaluations.contains(evaluate->id))
      continue;
    _requestPort->send(std::move(request));
  }
}

void WhatsappClient::failUnsent(const QString& error) {
  // Swapped out first: a caller resumed by its failure could post again, which must not change the
  // list being walked.
  for (auto& request : std::exchange(_unsent, {})) {
    if (auto* evaluate = std::get_if<IsolatedClientEvaluateRequest>(&request)) {
      _evaluations.fail(evaluate->id,
                        [&](const auto&) { return failureOf<RequestNotRunError>(error); });
    } else if (auto* download = std::get_if<IsolatedClientDownloadMessageMediaRequest>(&request)) {
      if (auto found = _downloads.find(download->messageId); found != _downloads.end()) {
        found->second.media.fail(errorOf(error));
        _downloads.erase(found);
      }
    }
  }
}

// The generation must be raised before this is called. With it raised from 2 to 3, evaluations
// labelled 2 fail: those still queued as never run, those already sent as outcome unknown.
void WhatsappClient::failEarlierWorkers(const QString& error) {
  // Requests still waiting for the port never left; those the old worker took may have reached
  // its page, which may finish them yet.
  QSet<QString> unsent;
  for (const auto& request : std::exchange(_unsent, {}))
    if (const auto* evaluate = std::get_if<IsolatedClientEvaluateRequest>(&request))
      unsent.insert(evaluate->id);
  _evaluations.failWhere(
      [&](const EvaluationLabel& label) { return label.generation != _generation; },
      [&](const EvaluationLabel& label) {
        return unsent.contains(label.id) ? failureOf<RequestNotRunError>(error)
                                         : failureOf<OutcomeUnknownError>(error);
      });
  _givenUp.failWhere(
      [&](const GivenUpLabel& label) { return label.generation != _generation; },
      [&](const GivenUpLabel& label) { return failureOf<OutcomeUnknownError>(label.error); });
  std::erase_if(_downloads, [&](auto& entry) {
    if (entry.second.generation == _generation) return false;
    auto media = entry.second.media;
    media.fail(errorOf(error));
    return true;
  });
}

void WhatsappClient::forgetDownload(const QString& messageId,
                                    const core::Completer<MessageMediaModel>& media) {
  auto found = _downloads.find(messageId);
  // Two callers may share a download and give up in turn. After the first removed it, a newer one
  // for the same message may stand here; the comparison keeps the second caller from removing
  // that.
  if (found == _downloads.end() || !(found->second.media == media)) return;
  _downloads.erase(found);
  std::erase_if(_unsent, [&](const IsolatedClientRequest& request) {
    const auto* download = std::get_if<IsolatedClientDownloadMessageMediaRequest>(&request);
    return download && download->messageId == messageId;
  });
}

// Chooses the failure by how far the request got: if queued, it never ran; if sent to a worker
// since replaced, nobody can tell; if sent to the present worker, that worker is asked.
void WhatsappClient::giveUp(core::Completer<json>& answer, const EvaluationLabel& label,
                            std::chrono::milliseconds timeout) {
  const auto error = noReplyText(QStringLiteral("an evaluation"), timeout);
  // Still waiting for the port: it never left, and now it never will.
  const auto unsent = std::erase_if(_unsent, [&](const IsolatedClientRequest& request) {
    const auto* evaluate = std::get_if<IsolatedClientEvaluateRequest>(&request);
    return evaluate && evaluate->id == label.id;
  });
  if (unsent) {
    answer.fail(failureOf<RequestNotRunError>(error));
    return;
  }
  if (!_requestPort || label.generation != _generation) {
    answer.fail(failureOf<OutcomeUnknownError>(error));
    return;
  }
  // The worker drops it unless its script went to the page already, and says which it was.
  auto told = _givenUp.call(label.id, GivenUpLabel{label.generation, error}, kCancelTimeout);
  // The id is registered before the question leaves. The caller waits on meanwhile: with the
  // default 120 s, then 5 s for the worker's word, it hears after about 125 s at the latest.
  _requestPort->send(IsolatedClientCancelEvaluateRequest{label.id});
  core::fireAndForget(settleWith(std::move(told), answer), "settling an evaluation given up");
}

QCoro::Task<json> WhatsappClient::evaluateJson(QString script, json args,
                                               std::chrono::milliseconds timeout) {
  // A fresh id for each evaluation keeps a late reply from settling another one.
  const auto id = QUuid::createUuid().toString(QUuid::WithoutBraces);
  // Registered before the request leaves, so no reply can slip past.
  auto reply = _evaluations.call(id, EvaluationLabel{_generation, id}, timeout);
  post(IsolatedClientEvaluateRequest{id, std::move(script), std::move(args)});
  co_return co_await std::move(reply);
}

void WhatsappClient::throwIfClosed(const std::weak_ptr<const bool>& alive) {
  if (alive.expired()) throw core::StateError("The WhatsApp client was closed");
}

QCoro::Task<MessageMediaModel> WhatsappClient::downloadMessageMedia(QString messageId,
                                                                    QString directory) {
  // Callers waiting for one message at the same time share its one download.
  auto [found, fresh] = _downloads.try_emplace(messageId, PendingDownload{{}, _generation});
  auto media = found->second.media;
  // Only the first caller's directory is sent; those who join get the media of that download,
  // whatever directory they named.
  if (fresh) post(IsolatedClientDownloadMessageMediaRequest{messageId, std::move(directory)});
  // Kept in the frame, since `_alive` itself cannot be read once the client is gone.
  const std::weak_ptr<const bool> alive = _alive;
  std::exception_ptr lost;
  try {
    auto downloaded = co_await core::waitWithDeadline(media, kReplyTimeout,
                                                      noReply("the media download", kReplyTimeout));
    // Throws into the handler below, which then leaves the client untouched and passes the error
    // on.
    throwIfClosed(alive);
    co_return downloaded;
  } catch (...) {
    lost = std::current_exception();
  }
  // Without this the next caller would wait for a reply that is not coming.
  if (!alive.expired()) forgetDownload(messageId, media);
  std::rethrow_exception(lost);
}

QCoro::Task<> WhatsappClient::checkConnection() {
  if (!_worker) throw core::StateError("Client is not initialized");
  const auto now = _clock.now();
  // Whole minutes are compared: 10 min 59 s counts as 10 and leads to a ping, 11 min starts a new
  // worker. The absolute value treats a clock set back that far alike.
  const auto minutes =
      std::abs(std::chrono::duration_cast<std::chrono::minutes>(now - _lastCheck).count());
  _lastCheck = now;
  if (minutes > kRespawnAfter.count()) {
    co_await init();
  } else {
    core::Completer<bool> pong;
    _worker->ping(pong);
    const std::weak_ptr<const bool> alive = _alive;
    // Running out of time gives false instead of an exception, so a silent worker is replaced like
    // one that answers false.
    auto answered = core::waitWithDeadline(pong, kPingTimeout, false);
    const bool turning = co_await std::move(answered);
    // Its module may have started another client meanwhile, or gone: nothing is left to check.
    if (alive.expired()) co_return;
    if (!turning) co_await init();
  }
  if (_requestPort) _requestPort->send(IsolatedClientCheckConnectionRequest{});
}

QCoro::Task<> WhatsappClient::destroy() {
  // Closing the registry comes first, so open evaluations fail as closed rather than with an
  // unknown outcome.
  _evaluations.close();
  ++_generation;
  failEarlierWorkers(QStringLiteral("The WhatsApp client was closed"));
  if (!_worker) co_return;
  core::Completer<> closed;
  // Goes to the worker itself and not through the request port, so it does not depend on the port
  // having been announced.
  _worker->destroy(IsolatedClientDestroyRequest{closed});
  const auto closing = QStringLiteral("the browser to close");
  co_await waitOrWarn(closed, kDestroyTimeout, closing);
  _responses.reset();
  core::Completer<> finished;
  // Follows even when the browser did not close in time. With 20 s for each of the two waits,
  // closing takes about 40 s at most.
  WhatsappWorker::retire(std::move(_worker), finished);
  const auto ending = QStringLiteral("the WhatsApp worker to end");
  co_await waitOrWarn(finished, kDestroyTimeout, ending);
}

QCoro::Task<> WhatsappClient::logout() {
  if (!_requestPort) co_return;
  // Only the request holds the completer: a worker that ends without it fails the wait.
  auto signedOut = [this] {
    core::Completer<> completer;
    _requestPort->send(IsolatedClientLogoutRequest{completer});
    return completer.wait();
  }();
  try {
    // No deadline applies to this wait. Only a StateError is logged and taken as its end; other
    // failures reach the caller.
    co_await signedOut;
  } catch (const core::StateError& error) {
    qCInfo(lcPageDriver) << "sign-out:" << error.what();
  }
}

}  // namespace lumra::whatsapp
