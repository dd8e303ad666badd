#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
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

namespace lumra::whatsapp {

class WhatsappWorker;

// The UI thread's side of the WhatsApp worker: starts (and replaces) the worker, posts requests
// to it, matches its replies to the waiting callers by id, republishes its events and holds the
// sign-in QR code. Every WhatsApp operation is a script evaluated in the page through
// `evaluate`. GUI thread only.
class WhatsappClient {
 public:
  using OnError = std::function<void(const QString& error)>;

  static constexpr std::chrono::milliseconds kPingTimeout{1'000};
  // A check after a longer pause starts a new worker without asking the old one.
  static constexpr std::chrono::minutes kRespawnAfter{10};
  // How long a caller waits for the worker's reply, the wait for its request port included.
  static constexpr std::chrono::milliseconds kReplyTimeout{120'000};

  WhatsappClient(QString localSqlitePath, OnError onError, WhatsappOptions options,
                 const core::Clock& clock);
  // Ends the worker; the browser keeps running unless `destroy` reached it.
  ~WhatsappClient();
  WhatsappClient(const WhatsappClient&) = delete;
  WhatsappClient& operator=(const WhatsappClient&) = delete;

  // Starts a worker (ending the previous one) and returns at the page's first ready report,
  // which on a fresh profile means after the QR code was scanned.
  QCoro::Task<> init();

  core::EventStream<WhatsappEvent>& eventsStream() { return _eventsStream; }
  core::ValueNotifier<std::optional<QString>>& qrCodeNotifier() { return _qrCodeNotifier; }

  // Pings the worker (or starts a new one when the last check is over ten minutes back or the
  // ping went unanswered), then asks it to test the page.
  QCoro::Task<> checkConnection();
  // Both do nothing before the worker announced its request port.
  void destroy();
  void logout();

  // The script's result as T; the page's error, or a clear one when no reply came in time.
  template <typename T = nlohmann::json>
  QCoro::Task<T> evaluate(QString script, nlohmann::json args = nlohmann::json::array());

  QCoro::Task<MessageMediaModel> downloadMessageMedia(QString messageId, QString directory);

 private:
  void dispatch(IsolatedClientResponse response);
  void post(IsolatedClientRequest request);
  QCoro::Task<nlohmann::json> evaluateJson(QString script, nlohmann::json args);

  QString _localSqlitePath;
  OnError _onError;
  WhatsappOptions _options;
  const core::Clock& _clock;
  std::unique_ptr<QObject> _context;
  int _generation = 0;
  std::optional<core::Port<IsolatedClientResponse>> _responses;
  std::unique_ptr<WhatsappWorker> _worker;
  std::optional<core::SendPort<IsolatedClientRequest>> _requestPort;
  // Requests made before the worker announced its port, sent once it does.
  std::vector<IsolatedClientRequest> _unsent;
  core::Completer<> _ready;
  core::RequestRegistry<QString, nlohmann::json, QString> _evaluations;
  std::map<QString, core::Completer<MessageMediaModel>> _downloads;
  core::EventStream<WhatsappEvent> _eventsStream;
  core::ValueNotifier<std::optional<QString>> _qrCodeNotifier;
  core::Clock::TimePoint _lastCheck;
};

template <typename T>
QCoro::Task<T> WhatsappClient::evaluate(QString script, nlohmann::json args) {
  auto reply = evaluateJson(std::move(script), std::move(args));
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
