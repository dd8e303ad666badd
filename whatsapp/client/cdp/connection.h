#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/observable.h"
#include "whatsapp/client/cdp/deferred.h"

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
// detached session fails those sent to it.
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
  int write(const QString& method, nlohmann::json params, const QString& sessionId);
  void handleMessage(const QString& text);
  void handleDisconnected();
  std::unique_ptr<QWebSocket> _socket;
  QUrl _address;
  int _nextId = 1;
  void failSession(const QString& sessionId);

  struct Pending {
    std::shared_ptr<Deferred> reply;
    QString method;
    QString sessionId;
  };
  std::unordered_map<int, Pending> _pending;
  core::ListenerList<ProtocolEvent> _events;
  core::ListenerList<> _closed;
  bool _closedAnnounced = false;
};

}  // namespace lumra::whatsapp::cdp
