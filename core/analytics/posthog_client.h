#pragma once

#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <nlohmann/json.hpp>

namespace lumra::core {

// Product-analytics client: queues captured events under the current distinct id and posts
// them in batches to the host's capture endpoint ("/batch/"), when `flushAt` events are
// waiting or every `flushInterval`. A failed batch is logged by status and dropped. The API
// key goes into the request body only, never into a log. GUI thread only.
class PostHogClient {
 public:
  struct Batching {
    int flushAt = 20;
    std::chrono::milliseconds flushInterval = std::chrono::seconds(30);
  };
  static constexpr std::chrono::seconds kTransferTimeout{10};
  static constexpr char kApplicationOpened[] = "Application Opened";
  static constexpr char kApplicationBackgrounded[] = "Application Backgrounded";

  PostHogClient(QNetworkAccessManager& network, QUrl host, QString apiKey, Batching batching);
  ~PostHogClient();

  // Starts the flush timer and the lifecycle events: "Application Opened" now and whenever
  // the application becomes active again, "Application Backgrounded" when it stops being active.
  void setup();

  void capture(const QString& event, nlohmann::json properties = nlohmann::json::object());
  // From now on events carry `distinctId`; `personProperties` are set on that person.
  void identify(const QString& distinctId, nlohmann::json personProperties);
  // Forgets the identified person: a new anonymous id.
  void reset();
  // Posts whatever is queued.
  void flush();

  const QString& distinctId() const { return _distinctId; }

 private:
  static void post(QNetworkAccessManager& network, QUrl endpoint, QByteArray body);
  void enqueue(nlohmann::json event);

  QNetworkAccessManager& _network;
  QUrl _endpoint;
  QString _apiKey;
  Batching _batching;
  QString _distinctId;
  nlohmann::json _queue = nlohmann::json::array();
  QTimer _flushTimer;
  QObject _context;  // ends the application-state subscription with the client
};

}  // namespace lumra::core
