/*
 * Stamps each captured event with the current distinct id, an id of its own and the time, and
 * collects it in a JSON array that leaves as one POST. A full queue and the repeating timer both
 * end in `flush`, which empties the queue before the request starts. Identity is written at
 * capture time, so a later `identify` or `reset` changes new events and not those already waiting.
 * `setup` must be called for the timer and the lifecycle events; without it only a full queue or a
 * direct `flush` sends.
 */
#include "core/analytics/posthog_client.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QNetworkReply>
#include <QUuid>

#include "core/logging/log_categories.h"

namespace lumra::core {

namespace {

QString newAnonymousId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::string utcTimestamp() {
  return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

}  // namespace

PostHogClient::PostHogClient(QNetworkAccessManager& network, QUrl host, QString apiKey,
                             Batching batching)
    : _network(network),
      _endpoint(host.resolved(QUrl(QStringLiteral("/batch/")))),
      _apiKey(std::move(apiKey)),
      _batching(batching),
      _distinctId(newAnonymousId()) {
  QObject::connect(&_flushTimer, &QTimer::timeout, &_context, [this] { flush(); });
}

PostHogClient::~PostHogClient() {
  _flushTimer.stop();
}

void PostHogClient::setup() {
  _flushTimer.start(_batching.flushInterval);
  capture(kApplicationOpened);
  if (!qGuiApp) return;
  // `wasActive` starts true because the opening event was queued just above; the first switch to
  // active would otherwise count it twice. Moves between two non-active states, such as inactive
  // to hidden, are dropped the same way.
  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, &_context,
                   [this, wasActive = true](Qt::ApplicationState state) mutable {
                     const bool active = state == Qt::ApplicationActive;
                     if (active == wasActive) return;
                     wasActive = active;
                     capture(active ? kApplicationOpened : kApplicationBackgrounded);
                   });
}

void PostHogClient::capture(const QString& event, nlohmann::json properties) {
  // Overwrites a property of the same name given by the caller.
  properties["distinct_id"] = _distinctId.toStdString();
  properties["$lib"] = "lumra";
  enqueue({{"event", event.toStdString()},
           {"properties", std::move(properties)},
           {"uuid", newAnonymousId().toStdString()},
           {"timestamp", utcTimestamp()}});
}

void PostHogClient::identify(const QString& distinctId, nlohmann::json personProperties) {
  // The swap comes before `capture`, so the event carries the new id while "$anon_distinct_id"
  // holds the one used until now. That is an anonymous id only if `reset` ran since the last
  // `identify`.
  const QString anonymousId = std::exchange(_distinctId, distinctId);
  capture(QStringLiteral("$identify"), {{"$anon_distinct_id", anonymousId.toStdString()},
                                        {"$set", std::move(personProperties)}});
}

void PostHogClient::reset() {
  _distinctId = newAnonymousId();
}

void PostHogClient::enqueue(nlohmann::json event) {
  _queue.push_back(std::move(event));
  // Checked after the push: with `flushAt` 20 the twentieth event sends the batch, and a value of
  // 1 or less sends every event alone.
  if (static_cast<int>(_queue.size()) >= _batching.flushAt) flush();
}

void PostHogClient::flush() {
  if (_queue.empty()) return;
  const nlohmann::json body{{"api_key", _apiKey.toStdString()},
                            {"batch", std::exchange(_queue, nlohmann::json::array())}};
  post(_network, _endpoint, QByteArray::fromStdString(body.dump()));
}

// Static, with all it needs passed in, so a request under way does not depend on the client still
// existing.
void PostHogClient::post(QNetworkAccessManager& network, QUrl endpoint, QByteArray body) {
  QNetworkRequest request(endpoint);
  request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
  request.setTransferTimeout(int(std::chrono::milliseconds(kTransferTimeout).count()));
  // A connection rather than a coroutine: a reply still running when the network manager goes
  // is deleted without finishing, and an awaiting frame would never be freed.
  QNetworkReply* reply = network.post(request, body);
  QObject::connect(reply, &QNetworkReply::finished, reply, [reply] {
    // Deletion is deferred to the event loop, so the reply can still be read below; scheduling it
    // first covers the early return too.
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError) return;
    // The status reads 0 when no HTTP response came, as after a timeout.
    qCWarning(lcCore) << "Analytics batch not delivered:"
                      << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt()
                      << reply->errorString();
  });
}

}  // namespace lumra::core
