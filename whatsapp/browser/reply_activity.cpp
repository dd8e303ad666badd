#include "whatsapp/browser/reply_activity.h"

#include <QCoroSignal>

namespace lumra::whatsapp {

ReplyActivity::ReplyActivity(QNetworkReply* reply) {
  connect(reply, &QNetworkReply::readyRead, this, &ReplyActivity::happened);
  connect(reply, &QNetworkReply::finished, this, &ReplyActivity::happened);
}

QCoro::Task<> ReplyActivity::next() {
  co_await qCoro(this, &ReplyActivity::happened);
}

}  // namespace lumra::whatsapp
