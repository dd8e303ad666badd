/*
 * Runs the receive pipeline on a detached thread of its own. start launches tdlibRxMain, which
 * tries startUp, reports the result and then stays in run. Requests, decoded batches and exit
 * notices all pass through `_mailbox`, so run handles them one at a time and the subscriber and
 * client tables need no lock. Objects that come before the first subscriber are held for it; after
 * the last one leaves, the worker drains until the clients in `_closing` are closed or overdue,
 * then disposes itself.
 */
#include "telegram/engine/receive/tdlib_receive_manager_worker.h"

#include <algorithm>
#include <thread>

#include "core/ports/named_port_registry.h"
#include "telegram/engine/l.h"
#include "telegram/engine/receive/tdlib_rx_worker_receiver.h"
#include "telegram/engine/runtime/thread_name.h"
#include "telegram/engine/tdlib/td_json_library.h"
#include "telegram/engine/tdlib/td_objects.h"

namespace lumra::telegram {

namespace {
using namespace std::chrono_literals;

constexpr auto kUnmapTimeout = 300ms;
// Stands for having no deadline: whoever waits this long simply waits again.
constexpr auto kIdleWait = std::chrono::hours(1);
// A start that keeps failing is retried a few times with a growing pause, then reported as
// failed, instead of spinning without end.
constexpr int kStartAttempts = 5;
// Doubled after each failure: the five attempts are separated by 100, 200, 400 and 800 ms, 1.5 s
// in all.
constexpr auto kFirstRetryPause = 100ms;

core::NamedPortRegistry& registry() {
  return core::NamedPortRegistry::global();
}
}  // namespace

bool TdlibReceiveManagerWorker::start(const QString& dylibPath) {
  core::Mailbox<bool> reports;
  core::Port<bool> report([&reports](bool started) { reports.push(started); });
  // The pipeline outlives whoever started it: the thread ends itself once disposed.
  std::thread(&TdlibReceiveManagerWorker::tdlibRxMain, report.sendPort(), dylibPath).detach();
  for (;;) {
    // A timeout is no result. tdlibRxMain reports false as well as true, so the loop ends with its
    // report.
    if (auto started = reports.pop(kIdleWait)) return *started;
  }
}

// Sends a request and waits on the calling thread for the answer. nullopt means one-way, not
// delivered or not answered in time; the caller cannot tell these apart.
std::optional<RegistrantAnswer> TdlibReceiveManagerWorker::sendMessage(
    const RegistrantPort& port, RegistrantMessage message, bool oneWay,
    std::chrono::milliseconds timeout) {
  if (oneWay) {
    message.port.reset();
    port.send(std::move(message));
    return std::nullopt;
  }
  core::Mailbox<RegistrantAnswer> answers;
  // The reply port and its mailbox live only for this call, so an answer later than `timeout` is
  // lost.
  core::Port<RegistrantAnswer> reply([&answers](RegistrantAnswer answer) { answers.push(answer); });
  message.port = reply.sendPort();
  // An undelivered request returns at once instead of using up the timeout.
  if (!port.send(std::move(message))) return std::nullopt;
  return answers.pop(timeout);
}

TdlibReceiveManagerWorker::TdlibReceiveManagerWorker(QString dylibPath)
    : _dylibPath(std::move(dylibPath)),
      _registrantPort([this](RegistrantMessage message) { _mailbox.push(std::move(message)); }),
      _objectPort([this](TdObjects objects) { _mailbox.push(std::move(objects)); }) {}

TdlibReceiveManagerWorker::~TdlibReceiveManagerWorker() {
  dispose();
}

void TdlibReceiveManagerWorker::tdlibRxMain(core::SendPort<bool> report, QString dylibPath) {
  setCurrentThreadName("TdlibRxWorker");
  auto pause = kFirstRetryPause;
  for (int attempt = 1;; ++attempt) {
    // A new worker for each attempt, because the ports and mailbox of one that failed are closed
    // when it is destroyed.
    TdlibReceiveManagerWorker worker(dylibPath);
    try {
      // False means the name could not be registered, which ends the start at once; only
      // exceptions are retried.
      if (!worker.startUp()) {
        report.send(false);
        return;
      }
    } catch (...) {
      L::e(QStringLiteral("TdlibRxWorker Start failed (attempt %1 of %2)")
               .arg(attempt)
               .arg(kStartAttempts),
           std::current_exception());
      if (attempt == kStartAttempts) {
        report.send(false);
        return;
      }
      std::this_thread::sleep_for(pause);
      pause *= 2;
      continue;
    }
    // Sent once the name is registered and the reader exists, so the starter can look up the port
    // right away.
    report.send(true);
    worker.run();
    return;
  }
}

bool TdlibReceiveManagerWorker::startUp() {
  // Open the library first: a bad path fails here, before anything is registered.
  std::shared_ptr<const TdJsonLibrary> library = TdJsonLibrary::open(_dylibPath);
  if (auto old = registry().lookupPortByName<RegistrantMessage>(kRegistrantPortName)) {
    // A true answer comes after the old pipeline has disposed itself and given up the name.
    // Without one within 300 ms, the name is taken from it below.
    auto answer = sendMessage(*old, {UnmapRequest{}}, false, kUnmapTimeout);
    const bool unmapped =
        answer && std::holds_alternative<bool>(*answer) && std::get<bool>(*answer);
    if (!unmapped) registry().removePortNameMapping(kRegistrantPortName, *old);
  }
  const RegistrantPort own = _registrantPort.sendPort();
  if (!registry().registerPortWithName(own, kRegistrantPortName)) return false;
  try {
    // Reading starts only when the name is held. If the reader cannot be made, the name is freed
    // again so that no one finds a pipeline without a reader, and the exception leads to the next
    // attempt.
    _reader = std::make_unique<TdlibRxWorkerReceiver>(std::move(library), _objectPort.sendPort());
  } catch (...) {
    registry().removePortNameMapping(kRegistrantPortName, own);
    throw;
  }
  return true;
}

void TdlibReceiveManagerWorker::run() {
  while (!_disposed) {
    auto event = _mailbox.pop(nextWait());
    if (!event) {
      // Only a draining worker has deadlines to check; otherwise a timeout just starts the next
      // wait.
      if (draining()) endOnceClientsClosed();
      continue;
    }
    if (auto* message = std::get_if<RegistrantMessage>(&*event)) {
      handle(std::move(*message));
    } else if (auto* objects = std::get_if<TdObjects>(&*event)) {
      for (auto& object : *objects) {
        // Handling one object can dispose the worker while it drains; the rest of the batch is
        // then dropped.
        if (_disposed) break;
        fanOut(std::move(object));
      }
    } else {
      unsubscribe(std::get<ExitArrival>(*event).token);
    }
  }
}

void TdlibReceiveManagerWorker::handle(RegistrantMessage message) {
  auto reply = [&](RegistrantAnswer answer) {
    if (message.port) message.port->send(std::move(answer));
  };
  auto& request = message.request;
  if (std::holds_alternative<PingRequest>(request)) {
    reply(true);
  } else if (std::holds_alternative<UnmapRequest>(request)) {
    bool disposed = true;
    try {
      dispose();
    } catch (...) {
      // `_disposed` is set before anything in dispose can throw, so run ends even then. The false
      // answer makes the successor's startUp free the name itself.
      disposed = false;
    }
    reply(disposed);
  } else if (auto* subscribing = std::get_if<SubscribeRequest>(&request)) {
    // An empty port could never receive anything; the request gets no answer.
    if (!subscribing->subscriber) return;
    reply(subscribe(std::move(subscribing->subscriber)));
  } else if (auto* unsubscribing = std::get_if<UnsubscribeRequest>(&request)) {
    unsubscribe(unsubscribing->token);
    reply(true);
  } else if (auto* closing = std::get_if<ClosingNotice>(&request)) {
    // Kept as a point in time, so the wait counts from the arrival of the notice. A second notice
    // for the same client replaces the first deadline.
    _closing[closing->clientId] = std::chrono::steady_clock::now() + closing->wait;
  }
}

SubscribeAnswer TdlibReceiveManagerWorker::subscribe(core::SendPort<SubscriberMessage> port) {
  std::uniform_int_distribution<std::uint32_t> draw;
  std::uint32_t token;
  // Drawn again while a present subscriber has the same token, since removal goes by token alone.
  do {
    token = draw(_random);
  } while (std::any_of(_subscribers.begin(), _subscribers.end(),
                       [token](const Subscriber& s) { return s.token == token; }));
  // The exit is queued instead of handled in the callback, so `_subscribers` is changed only from
  // run's loop.
  auto exitPort = std::make_unique<core::Port<std::monostate>>(
      [this, token](std::monostate) { _mailbox.push(ExitArrival{token}); });
  SubscribeAnswer answer{token, exitPort->sendPort()};
  _subscribers.push_back({token, std::move(port), std::move(exitPort)});
  // The subscriber is in the list and the flag is set before the held objects go out; otherwise
  // fanOut would hold them again. They are sent before the answer, and newer objects wait in the
  // mailbox, so the order is kept.
  if (!_hadFirstSubscriber) {
    _hadFirstSubscriber = true;
    auto held = std::exchange(_held, {});
    for (auto& object : held) fanOut(std::move(object));
  }
  return answer;
}

bool TdlibReceiveManagerWorker::unsubscribe(std::uint32_t token) {
  auto found = std::find_if(_subscribers.begin(), _subscribers.end(),
                            [token](const Subscriber& s) { return s.token == token; });
  // An exit notice may follow an unsubscribe with the same token; the second removal finds nothing
  // and does no harm.
  if (found == _subscribers.end()) return false;
  _subscribers.erase(found);
  if (_subscribers.empty()) endOnceClientsClosed();
  return true;
}

void TdlibReceiveManagerWorker::fanOut(TdObject object) {
  // Done before the branches below, so a client that closes while objects are held or the worker
  // drains is counted too.
  if (reportsClientClosed(*object)) _closing.erase(object->value("@client_id", 0));
  if (!_hadFirstSubscriber) {
    _held.push_back(std::move(object));
    return;
  }
  // With no one left to receive it, the object is dropped, but it may have reported the last
  // closing client.
  if (draining()) {
    endOnceClientsClosed();
    return;
  }
  // Nobody changes an object once decoded, so every subscriber shares the one.
  for (const auto& subscriber : _subscribers) subscriber.port.send({"td", object});
}

bool TdlibReceiveManagerWorker::draining() const {
  // Before the first subscriber the list is empty as well, but the worker must stay to hold
  // objects for it.
  return _hadFirstSubscriber && _subscribers.empty();
}

std::chrono::milliseconds TdlibReceiveManagerWorker::nextWait() const {
  if (!draining() || _closing.empty()) return kIdleWait;
  auto first = std::min_element(_closing.begin(), _closing.end(), [](const auto& a, const auto& b) {
                 return a.second < b.second;
               })->second;
  // Rounded up so that the wait does not end before the deadline: 0.4 ms left gives 1 ms, where 0
  // would make run spin. A deadline already past gives 0.
  return std::max(
      std::chrono::ceil<std::chrono::milliseconds>(first - std::chrono::steady_clock::now()),
      std::chrono::milliseconds(0));
}

void TdlibReceiveManagerWorker::endOnceClientsClosed() {
  const auto now = std::chrono::steady_clock::now();
  // Overdue clients are given up. If client 1 is overdue and client 2 has 3 s left, only client 1
  // is removed and the worker keeps draining.
  std::erase_if(_closing, [&](const auto& entry) {
    if (entry.second > now) return false;
    L::w(QStringLiteral("TdlibRxWorker Client %1 not closed in time").arg(entry.first));
    return true;
  });
  if (_closing.empty()) dispose();
}

void TdlibReceiveManagerWorker::dispose() {
  // Reached from an unmap, from the end of draining and from the destructor, so a repeated call
  // must do nothing.
  if (_disposed) return;
  _disposed = true;
  // The reader ends before the name is free: a successor can only start reading once this
  // one has stopped, so nothing meant for the successor's subscribers is read here.
  _reader.reset();
  registry().removePortNameMapping(kRegistrantPortName, _registrantPort.sendPort());
  _registrantPort.close();
  _objectPort.close();
  _subscribers.clear();
  _mailbox.close();
}

}  // namespace lumra::telegram
