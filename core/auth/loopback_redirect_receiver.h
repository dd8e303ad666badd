#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <chrono>
#include <optional>

class QTcpSocket;

namespace lumra::core {

// Receives the browser's redirect at the end of an OAuth authorisation on 127.0.0.1, on a
// port the system picks. Every connection is served on its own, so an idle connection the
// browser opens ahead of time cannot hold up the real redirect.
class LoopbackRedirectReceiver : public QObject {
  Q_OBJECT

 public:
  LoopbackRedirectReceiver();

  // "http://127.0.0.1:<port>/"; fails when no port could be opened.
  QUrl redirectUri() const;
  // The full address of the first redirect, none when the wait was given up; fails when none
  // came within `timeout`.
  QCoro::Task<std::optional<QUrl>> waitForRedirect(std::chrono::milliseconds timeout);
  // Stops listening, so a later redirect reaches nobody, and ends the wait. Nothing once a
  // redirect came.
  void giveUp();

 Q_SIGNALS:
  // A redirect came or the wait was given up.
  void ended();

 private:
  void accept();
  void read(QTcpSocket* socket);

  // Before the server: its sockets report their disconnection while it is destroyed.
  QHash<QTcpSocket*, QByteArray> _pending;
  QTcpServer _server;
  std::optional<QUrl> _redirect;
  bool _givenUp = false;
};

}  // namespace lumra::core
