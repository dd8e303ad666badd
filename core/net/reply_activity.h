#pragma once

#include <QCoroTask>
#include <QNetworkReply>
#include <QObject>

namespace lumra::core {

// Wakes a reader when a network reply has new data or has ended, whichever comes first; both at
// once wake it once.
class ReplyActivity : public QObject {
  Q_OBJECT

 public:
  explicit ReplyActivity(QNetworkReply* reply);

  QCoro::Task<> next();

 Q_SIGNALS:
  void happened();
};

}  // namespace lumra::core
