#pragma once

#include <QCoroSignal>
#include <QCoroTask>
#include <QNetworkReply>
#include <QObject>

namespace lumra::whatsapp {

// Wakes a reader when a network reply has new data or has ended, whichever comes first.
class ReplyActivity : public QObject {
  Q_OBJECT

 public:
  explicit ReplyActivity(QNetworkReply* reply) {
    connect(reply, &QNetworkReply::readyRead, this, &ReplyActivity::happened);
    connect(reply, &QNetworkReply::finished, this, &ReplyActivity::happened);
  }

  QCoro::Task<> next() { co_await qCoro(this, &ReplyActivity::happened); }

 Q_SIGNALS:
  void happened();
};

}  // namespace lumra::whatsapp
