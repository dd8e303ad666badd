#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/observable.h"
#include "core/request_registry.h"

class QWebSocket;

namespace lumra::whatsapp::cdp {

using namespace std::chrono_literals;

// A message the browser sends on its own: a protocol event, for the browser or one session.
struct ProtocolEvent {
  QString method;
  nlohmann::json params;
  QString sessionId;
};

// One WebSocket to a browser's DevTools endpoint. Commands are matched to their answers by id;
// every command has a time-out, and a dropped socket fails every command still waiting, as a
// detached session fails those sent to it. Lives on the thread that opened it (any thread with
// an event loop); its commands are awaited there.
class Connection : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kCommandTimeout = 30s;

  // Opens the DevTools WebSocket at `address` ("ws://127.0.0.1:port/devtools/browser/...").
  static QCoro::Task<std::unique_ptr<Connection>> open(QUrl address,
                                                       std::chrono::milliseconds timeout);
  ~Connection() override;

  QUrl address() const { return _address; }
  bool isConnected() const;

  // Sends a command (to a page when `sessionId` is set) and returns its result.
  QCoro::Task<nlohmann::json> send(QString method, nlohmann::json params = nlohmann::json::object(),
                                   QString sessionId = {},
                                   std::chrono::milliseconds timeout = kCommandTimeout);
  // Sends a command whose answer nobody needs.
  void post(const QString& method, nlohmann::json params, const QString& sessionId);

  core::Subscription onEvent(std::function<void(const ProtocolEvent&)> listener);
  core::Subscription onClosed(std::function<void()> listener);

  void close();

 private:
  Connection(std::unique_ptr<QWebSocket> socket, QUrl address);
  struct CallLabel {
    QString method;
    QString sessionId;
  };

  void write(int id, const QString& method, nlohmann::json params, const QString& sessionId);
  void handleMessage(const QString& text);
  void handleDisconnected();
  void failSession(const QString& sessionId);

  std::unique_ptr<QWebSocket> _socket;
  QUrl _address;
  int _nextId = 1;
  core::RequestRegistry<int, nlohmann::json, CallLabel> _calls;
  core::ListenerList<ProtocolEvent> _events;
  core::ListenerList<> _closed;
  bool _closedAnnounced = false;
};

}  // namespace lumra::whatsapp::cdp
