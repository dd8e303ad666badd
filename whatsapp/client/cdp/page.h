#pragma once

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/completer.h"
#include "core/observable.h"
#include "whatsapp/client/cdp/connection.h"

namespace lumra::whatsapp::cdp {

// One browser tab, driven through its own DevTools session, which ends when the page is dropped
// (the tab stays open). Lives on its connection's thread.
class Page : public QObject {
  Q_OBJECT

 public:
  // Called with the page's arguments; its value (or failure) settles the page's promise.
  using ExposedFunction = std::function<QCoro::Task<nlohmann::json>(nlohmann::json args)>;

  static constexpr std::chrono::milliseconds kWaitTimeout = 30s;
  static constexpr std::chrono::milliseconds kNavigationTimeout = 60s;
  static constexpr std::chrono::milliseconds kPollInterval = 100ms;

  // Opens a session on the target `targetId` of `connection`.
  static QCoro::Task<std::shared_ptr<Page>> attach(Connection* connection, QString targetId,
                                                   QString url);
  ~Page() override;

  QString targetId() const { return _targetId; }
  QString url() const { return _url; }
  bool isClosed() const { return _closed; }

  QCoro::Task<> setUserAgent(QString userAgent);

  // Navigates and waits for the new document's load event. A failed navigation fails with the
  // browser's error text followed by " at " and `url`.
  QCoro::Task<> goTo(QString url, QString referrer = {},
                     std::chrono::milliseconds timeout = kNavigationTimeout);

  // Asked right before the script is sent; false keeps it from ever running.
  using StartGate = std::function<bool()>;

  // Calls the JavaScript function `function` with `args` in the page, awaits the promise it may
  // return and answers its value as plain data (undefined answers null). A null argument reaches
  // the page as undefined, so the parameter's default applies. A throw fails with PageError; a
  // tab that closed before the script was sent fails with ScriptNotRunError, a gate that said no
  // with ScriptCalledOffError.
  QCoro::Task<nlohmann::json> evaluate(
      QString function, nlohmann::json args = nlohmann::json::array(),
      std::chrono::milliseconds timeout = Connection::kCommandTimeout, StartGate mayStart = {});

  // Polls the page expression `expression` until it is truthy; TimeoutError after `timeout`.
  QCoro::Task<> waitForFunction(QString expression,
                                std::chrono::milliseconds timeout = kWaitTimeout);

  // Gives the page a function `name` on its window, in this document and every later one; a
  // call runs `function` here and the page awaits its value.
  QCoro::Task<> exposeFunction(QString name, ExposedFunction function);

  // Waits for the next document of the page to reach its load event.
  QCoro::Task<> waitForNavigation(std::chrono::milliseconds timeout);

  // Every navigation of any frame of the page, with the frame's new address.
  core::Subscription onFrameNavigated(std::function<void(const QString& url)> listener);

  // Closes the tab and returns once it is gone.
  QCoro::Task<> close();

 private:
  Page(Connection* connection, QString targetId, QString sessionId, QString url);
  QCoro::Task<nlohmann::json> call(const QString& method, nlohmann::json params,
                                   std::chrono::milliseconds timeout = Connection::kCommandTimeout);
  QCoro::Task<nlohmann::json> evaluateExpression(QString expression,
                                                 std::chrono::milliseconds timeout);
  void releaseObjectGroup(const std::string& group);
  core::Completer<> nextLoad();
  void handleEvent(const ProtocolEvent& event);
  QCoro::Task<> answerExposedCall(QString binding, std::string payload, int contextId);
  void markClosed();

  QPointer<Connection> _connection;
  QString _targetId;
  QString _sessionId;
  QString _url;
  QString _mainFrameId;
  bool _closed = false;
  int _lastObjectGroup = 0;
  std::map<QString, ExposedFunction> _exposed;  // by binding name
  std::vector<core::Completer<>> _loadWaiters;
  core::Completer<> _gone;
  core::ListenerList<QString> _frameNavigated;
  core::Subscription _events;
  core::Subscription _connectionClosed;
};

}  // namespace lumra::whatsapp::cdp
