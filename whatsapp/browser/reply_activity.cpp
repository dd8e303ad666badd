/*
 * Merges a reply's readyRead and finished signals into a single one, and lets a coroutine sleep
 * until that is next emitted.
 */
#include "whatsapp/browser/reply_activity.h"

#include "core/next_emission.h"

namespace lumra::whatsapp {

ReplyActivity::ReplyActivity(QNetworkReply* reply) {
  connect(reply, &QNetworkReply::readyRead, this, &ReplyActivity::happened);
  connect(reply, &QNetworkReply::finished, this, &ReplyActivity::happened);
}

QCoro::Task<> ReplyActivity::next() {
  auto woken = core::nextEmission(this, &ReplyActivity::happened);
  co_await woken;
}

}  // namespace lumra::whatsapp
