/*
 * Folds a reply's data, end and destruction into one signal, so a reader has a single thing to
 * wait for.
 */
#include "core/net/reply_activity.h"

#include "core/errors.h"
#include "core/next_emission.h"

namespace lumra::core {

ReplyActivity::ReplyActivity(QNetworkReply* reply) : _reply(reply) {
  connect(reply, &QNetworkReply::readyRead, this, &ReplyActivity::happened);
  connect(reply, &QNetworkReply::finished, this, &ReplyActivity::happened);
  connect(reply, &QObject::destroyed, this, &ReplyActivity::happened);
}

QCoro::Task<> ReplyActivity::next() {
  if (_reply) {
    auto woken = nextEmission(this, &ReplyActivity::happened);
    co_await woken;
  }
  // Checked after the wait too, since destruction also wakes it.
  if (!_reply) throw StateError("The download went with its network manager");
}

}  // namespace lumra::core
