#pragma once

#include <QCoroTask>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

namespace lumra::core {

// Wakes a reader when a network reply has new data or has ended, whichever comes first; both at
// once wake it once. A reply deleted with its network manager fails the wait, which would
// otherwise never end.
class ReplyActivity : public QObject {
  Q_OBJECT

 public:
  explicit ReplyActivity(QNetworkReply* reply);

  // Throws StateError once the reply is gone.
  QCoro::Task<> next();

 Q_SIGNALS:
  void happened();

 private:
  QPointer<QNetworkReply> _reply;
};

}  // namespace lumra::core
