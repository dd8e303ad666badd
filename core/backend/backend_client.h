#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/backend/backend_interceptor.h"
#include "core/backend/backend_request.h"

namespace lumra::core {

struct BackendClientOptions {
  static constexpr std::chrono::milliseconds kDefaultTimeout{10'000};

  QUrl baseAddress;  // empty for a client that is only given absolute addresses
  std::chrono::milliseconds timeout = kDefaultTimeout;
};

// The HTTP JSON client of the app's backend: every request runs through the interceptors in
// the order they were added; a status outside 2xx after them fails with BackendError.
class BackendClient {
 public:
  explicit BackendClient(BackendClientOptions options);
  BackendClient(const BackendClient&) = delete;
  BackendClient& operator=(const BackendClient&) = delete;

  const BackendClientOptions& options() const { return _options; }
  void addInterceptor(std::shared_ptr<BackendInterceptor> interceptor);
  // Drops the kept-alive connections to the backend.
  void close() { _network.clearConnectionCache(); }

  // A data source's base path resolved as a URI reference against the base address (blank
  // keeps the base address), with the call's path appended.
  QUrl endpoint(const QString& basePath, const QString& path) const;

  QCoro::Task<BackendResponse> send(BackendRequest request);
  // The answer must be a JSON object; an empty body is an error.
  QCoro::Task<nlohmann::json> getJson(QUrl url);
  QCoro::Task<nlohmann::json> postJson(QUrl url, std::optional<nlohmann::json> body);
  // The answer body is not read.
  QCoro::Task<> post(QUrl url);

 private:
  friend class BackendChain;
  QCoro::Task<BackendResponse> proceed(std::size_t index, BackendRequest request);
  QCoro::Task<BackendResponse> transport(BackendRequest request);
  QNetworkReply* start(const BackendRequest& request);

  BackendClientOptions _options;
  QNetworkAccessManager _network;
  std::vector<std::shared_ptr<BackendInterceptor>> _interceptors;
};

// The JSON object of an answer; FormatError for an empty body or another kind of value.
nlohmann::json decodeJsonObject(const BackendResponse& response);

}  // namespace lumra::core
