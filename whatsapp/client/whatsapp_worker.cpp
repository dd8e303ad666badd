#include "whatsapp/client/whatsapp_worker.h"

#include <QMetaObject>
#include <map>
#include <memory>
#include <optional>

#include "core/fire_and_forget.h"
#include "platform/process/system_process_runner.h"
#include "whatsapp/client/cdp/cdp_errors.h"
#include "whatsapp/client/puppeteer_local_storage_sqlite.h"
#include "whatsapp/client/whatsapp_puppeteer_client.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp {
namespace {

QString errorText(const std::exception& error) {
  return QString::fromUtf8(error.what());
}

core::Completer<> finished() {
  core::Completer<> completer;
  completer.complete();
  return completer;
}

}  // namespace

// Everything the worker owns, built and destroyed on its thread.
class WorkerSession : public QObject {
 public:
  WorkerSession(const WhatsappWorkerStart& start)
      : _responses(start.responsePort),
        _store(start.localSqlitePath),
        _driver(start.options, _store, _processes) {}

  QCoro::Task<> isolateMain() {
    QString failure;
    core::StackTrace trace;
    try {
      _events = _driver.listen([responses = _responses](const WhatsappEvent& event) {
        responses.send(IsolatedClientWaResponse{event});
      });
      _requests.emplace(core::contextPort<IsolatedClientRequest>(
          this, [this](IsolatedClientRequest request) { handle(std::move(request)); }));
      co_await _driver.initialize();
      _responses.send(IsolatedClientSendPortResponse{_requests->sendPort()});
      co_return;
    } catch (const std::exception& error) {
      failure = errorText(error);
      trace = core::StackTrace::current();
    }
    if (_retired) co_return;
    // The client logs it, through its error callback.
    _responses.send(IsolatedClientError{failure, std::move(trace)});
  }

  // The worker ends: it takes no more requests and tells the UI thread nothing more, and its
  // tasks' waits fail at once, so that they end before the driver goes.
  void retire() {
    _retired = true;
    _events.cancel();
    _responses = {};
    _driver.retire();
  }
  bool isLaunching() const { return _driver.isLaunching(); }

  // Each request is handled as it arrives, without waiting for the one before.
  void handle(IsolatedClientRequest request) {
    if (_retired) return;
    if (auto* destroy = std::get_if<IsolatedClientDestroyRequest>(&request)) {
      if (_requests) _requests->close();
      core::fireAndForget(closeBrowser(destroy->closed), "closing the browser");
    } else if (auto* logout = std::get_if<IsolatedClientLogoutRequest>(&request)) {
      core::fireAndForget(signOut(logout->signedOut), "signing out of WhatsApp");
    } else if (std::holds_alternative<IsolatedClientCheckConnectionRequest>(request)) {
      core::fireAndForget(_driver.checkConnection(), "checking the WhatsApp page");
    } else if (auto* evaluate = std::get_if<IsolatedClientEvaluateRequest>(&request)) {
      core::fireAndForget(evaluateAndReply(std::move(*evaluate)), "evaluating in the page");
    } else if (auto* cancel = std::get_if<IsolatedClientCancelEvaluateRequest>(&request)) {
      this->cancel(cancel->id);
    } else if (auto* download = std::get_if<IsolatedClientDownloadMessageMediaRequest>(&request)) {
      core::fireAndForget(downloadAndReply(std::move(*download)), "downloading message media");
    }
  }

  // Downloads run one at a time, in order of arrival: each waits for the one before it.
  QCoro::Task<> downloadAndReply(IsolatedClientDownloadMessageMediaRequest request) {
    core::Completer<> done;
    auto turn = std::exchange(_lastDownload, done).wait();
    co_await turn;
    std::optional<QString> failure;
    try {
      auto media = co_await _driver.downloadMessageMedia(request.messageId, request.directory);
      _responses.send(
          IsolatedClientSuccessDownloadMessageMediaResponse{request.messageId, std::move(media)});
    } catch (const std::exception& error) {
      failure = errorText(error);
    }
    if (failure)
      _responses.send(IsolatedClientErrorDownloadMessageMediaResponse{request.messageId, *failure});
    done.complete();
  }

  QCoro::Task<> signOut(core::Completer<> signedOut) {
    try {
      co_await _driver.logout();
    } catch (const std::exception& error) {
      qCWarning(lcPageDriver) << "signing out failed:" << error.what();
    }
    signedOut.complete();
  }

  QCoro::Task<> closeBrowser(core::Completer<> closed) {
    try {
      co_await _driver.destroy();
    } catch (const std::exception& error) {
      qCWarning(lcPageDriver) << "closing the browser failed:" << error.what();
    }
    closed.complete();
  }

  // Whether an evaluation's script went to the page, or was called off before it did.
  struct Dispatch {
    bool sent = false;
    bool cancelled = false;
  };

  QCoro::Task<> evaluateAndReply(IsolatedClientEvaluateRequest request) {
    auto dispatch = std::make_shared<Dispatch>();
    _evaluations[request.id] = dispatch;
    const auto mayStart = [dispatch] {
      dispatch->sent = !dispatch->cancelled;
      return dispatch->sent;
    };
    QString failure;
    auto kind = EvaluationFailure::notRun;
    try {
      auto evaluating = _driver.evaluateSafely(request.script, std::move(request.args), mayStart);
      auto result = co_await std::move(evaluating);
      _evaluations.erase(request.id);
      _responses.send(IsolatedClientSuccessEvaluateResponse{request.id, std::move(result)});
      co_return;
    } catch (const cdp::PageError& error) {
      failure = errorText(error);
      if (dispatch->sent) kind = EvaluationFailure::threw;
    } catch (const std::exception& error) {
      failure = errorText(error);
      // Once sent, a script whose answer never came may have run, or may run still.
      if (dispatch->sent) kind = EvaluationFailure::unknown;
    }
    _evaluations.erase(request.id);
    // A cancelled caller has had its answer.
    if (!dispatch->cancelled)
      _responses.send(IsolatedClientErrorEvaluateResponse{request.id, failure, kind});
  }

  // The caller gave up: an evaluation whose script has not gone to the page never goes.
  void cancel(const QString& id) {
    const auto found = _evaluations.find(id);
    const bool dropped = found != _evaluations.end() && !found->second->sent;
    if (dropped) found->second->cancelled = true;
    _responses.send(IsolatedClientCancelEvaluateResponse{id, dropped});
  }

  core::SendPort<IsolatedClientResponse> _responses;
  platform::SystemProcessRunner _processes;
  PuppeteerLocalStorageSqlite _store;
  WhatsappPuppeteerClient _driver;
  core::Subscription _events;
  std::optional<core::Port<IsolatedClientRequest>> _requests;
  bool _retired = false;
  // The evaluations still waiting for their script's answer, by request id.
  std::map<QString, std::shared_ptr<Dispatch>> _evaluations;
  // Completed once the latest download has ended; completed at first.
  core::Completer<> _lastDownload = finished();
};

WhatsappWorker::WhatsappWorker(WhatsappWorkerStart start)
    : _start(std::move(start)), _pingTarget(std::make_unique<QObject>()) {
  _pingTarget->moveToThread(this);
}

WhatsappWorker::~WhatsappWorker() {
  quit();
  wait();
}

void WhatsappWorker::retire(std::unique_ptr<WhatsappWorker> worker, core::Completer<> finished) {
  auto* retired = worker.release();
  auto done = [retired, finished]() mutable {
    finished.complete();
    retired->deleteLater();
  };
  QObject::connect(retired, &QThread::finished, retired, done);
  retired->quit();
  // A thread that finished before the connection was made reports nothing any more.
  if (retired->isFinished()) done();
}

void WhatsappWorker::ping(core::Completer<bool> pong) {
  QMetaObject::invokeMethod(
      _pingTarget.get(), [pong]() mutable { pong.complete(true); }, Qt::QueuedConnection);
}

void WhatsappWorker::destroy(IsolatedClientDestroyRequest request) {
  QMetaObject::invokeMethod(
      _pingTarget.get(),
      [this, request]() mutable {
        if (_session) {
          _session->handle(std::move(request));
        } else {
          request.closed.complete();
        }
      },
      Qt::QueuedConnection);
}

void WhatsappWorker::run() {
  std::unique_ptr<WorkerSession> session;
  try {
    session = std::make_unique<WorkerSession>(_start);
  } catch (const std::exception& error) {
    // Without its database the worker cannot keep the browser's address: it ends, saying why.
    _start.responsePort.send(IsolatedClientError{
        QStringLiteral("The WhatsApp worker could not open the app database: ") +
            QString::fromUtf8(error.what()),
        core::StackTrace::current()});
    return;
  }
  _session = session.get();
  core::fireAndForget(session->isolateMain(), "starting the WhatsApp worker");
  exec();
  // What the tasks await belongs to the session: they end first, or stay suspended for good.
  _session = nullptr;
  session->retire();
  auto left = core::finishDetachedTasks(kRetireTimeout);
  // A browser on its way would outlive the worker unheard of: its launch ends it once started.
  if (left && session->isLaunching()) left = core::finishDetachedTasks(kLaunchEndTimeout);
  if (left) qCWarning(lcPageDriver) << left << "tasks still running as the worker ends";
  session.reset();
}

}  // namespace lumra::whatsapp
