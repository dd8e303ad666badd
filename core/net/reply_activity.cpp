#include "core/net/reply_activity.h"

#include "core/next_emission.h"

namespace lumra::core {

ReplyActivity::ReplyActivity(QNetworkReply* reply) {
  connect(reply, &QNetworkReply::readyRead, this, &ReplyActivity::happened);
  connect(reply, &QNetworkReply::finished, this, &ReplyActivity::happened);
}

QCoro::Task<> ReplyActivity::next() {
  auto woken = nextEmission(this, &ReplyActivity::happened);
  co_await woken;
}

}  // namespace lumra::core
