#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <unordered_map>
#include <variant>
#include <vector>

#include "core/worker.h"
#include "telegram/engine/receive/registrant_protocol.h"

namespace lumra::telegram {

class TdJsonLibrary;
class TdlibRxWorkerReceiver;

// The registrant worker, "TdlibRxWorker": registered under "TdlibListenersRegistrantPort", it
// keeps the subscribers and fans every object its reader decodes out to them, in the order
// they subscribed. Objects that arrive before the first subscriber are held for it. It ends
// itself when a newer registrant asks it to unmap, or when its last subscriber is gone and
// TDLib has closed every client it was told is closing (or their time ran out): a process
// that stops reading while TDLib is still closing a client is aborted by TDLib at exit.
class TdlibReceiveManagerWorker {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{2000};

  // Starts a registrant worker for the library at `dylibPath` and waits for its report: true
  // once it is registered and reading, false when it could not start.
  static bool start(const QString& dylibPath);

  // Sends a request and waits up to `timeout` for its answer, or, when `oneWay`, just sends.
  // Nothing comes back when the time ran out or the port is closed.
  static std::optional<RegistrantAnswer> sendMessage(
      const RegistrantPort& port, RegistrantMessage message, bool oneWay = false,
      std::chrono::milliseconds timeout = kDefaultTimeout);

  ~TdlibReceiveManagerWorker();

 private:
  struct ExitArrival {
    std::uint32_t token;
  };
  using Event = std::variant<RegistrantMessage, TdObjects, ExitArrival>;
  struct Subscriber {
    std::uint32_t token;
    core::SendPort<SubscriberMessage> port;
    std::unique_ptr<core::Port<std::monostate>> exitPort;
  };

  explicit TdlibReceiveManagerWorker(QString dylibPath);
  static void tdlibRxMain(core::SendPort<bool> report, QString dylibPath);

  bool startUp();
  void run();
  void handle(RegistrantMessage message);
  SubscribeAnswer subscribe(core::SendPort<SubscriberMessage> port);
  bool unsubscribe(std::uint32_t token);
  void fanOut(TdObject object);
  bool draining() const;
  std::chrono::milliseconds nextWait() const;
  void endOnceClientsClosed();
  void dispose();

  QString _dylibPath;
  core::Mailbox<Event> _mailbox;
  core::Port<RegistrantMessage> _registrantPort;
  core::Port<TdObjects> _objectPort;
  std::unique_ptr<TdlibRxWorkerReceiver> _reader;
  std::vector<Subscriber> _subscribers;
  std::deque<TdObject> _held;
  // Clients TDLib is closing, with the time their closing may take until.
  std::unordered_map<int, std::chrono::steady_clock::time_point> _closing;
  bool _hadFirstSubscriber = false;
  bool _disposed = false;
  std::mt19937 _random{std::random_device{}()};
};

}  // namespace lumra::telegram
