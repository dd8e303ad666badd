/*
 * Sends requests to the backend through a chain of interceptors and turns the answers into JSON or
 * exceptions. The public calls funnel into send(), which starts the chain at index 0; each
 * BackendChain carries the index of the interceptor that comes next, and past the last one
 * transport() puts the request on the network. The answer travels back through the same
 * interceptors in reverse order, and only then does send() check the status. An interceptor
 * therefore sees an error status as an ordinary answer, while a failure without an answer reaches
 * it as an exception.
 */
#include "core/backend/backend_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include "core/next_emission.h"

namespace lumra::core {

namespace {

std::string describe(const BackendRequest& request) {
  return (request.method + ' ' + request.url.path().toUtf8()).toStdString();
}

}  // namespace

// _next never changes, so an interceptor may call this more than once, and the same later
// interceptors run again each time. The client is held by a bare pointer and must outlive the
// chain.
QCoro::Task<BackendResponse> BackendChain::proceed(BackendRequest request) const {
  return _client->proceed(_next, std::move(request));
}

QCoro::Task<BackendResponse> BackendChain::transport(BackendRequest request) const {
  return _client->transport(std::move(request));
}

BackendClient::BackendClient(BackendClientOptions options) : _options(std::move(options)) {}

void BackendClient::addInterceptor(std::shared_ptr<BackendInterceptor> interceptor) {
  _interceptors.push_back(std::move(interceptor));
}

// Drops one slash where two would meet but adds none: a base path "/v1/" with the path "/users"
// gives "/v1/users", while "/v1" with "users" gives "/v1users", so one side has to bring the
// slash.
QUrl BackendClient::endpoint(const QString& basePath, const QString& path) const {
  QUrl url = basePath.trimmed().isEmpty() ? _options.baseAddress
                                          : _options.baseAddress.resolved(QUrl(basePath));
  QString joined = url.path();
  if (joined.endsWith('/') && path.startsWith('/')) joined.chop(1);
  url.setPath(joined + path);
  return url;
}

QCoro::Task<BackendResponse> BackendClient::send(BackendRequest request) {
  // Taken before the request is moved into the chain, because the error text below still needs it.
  const std::string what = describe(request);
  BackendResponse response = co_await proceed(0, std::move(request));
  if (!response.isSuccess())
    throw BackendError(response.status,
                       what + " failed with status " + std::to_string(response.status));
  co_return response;
}

QCoro::Task<nlohmann::json> BackendClient::getJson(QUrl url) {
  // Named, not braced in the co_await: g++ 12 destroys such temporaries twice.
  BackendRequest request{"GET", std::move(url), {}, {}};
  const BackendResponse response = co_await send(std::move(request));
  co_return decodeJsonObject(response);
}

QCoro::Task<nlohmann::json> BackendClient::postJson(QUrl url, std::optional<nlohmann::json> body) {
  BackendRequest request{"POST", std::move(url), {}, {}};
  // Without a value the body stays empty and start() sets no content type; a JSON null is a value
  // and is sent as the text "null".
  if (body) request.body = QByteArray::fromStdString(body->dump());
  const BackendResponse response = co_await send(std::move(request));
  co_return decodeJsonObject(response);
}

QCoro::Task<> BackendClient::post(QUrl url) {
  BackendRequest request{"POST", std::move(url), {}, {}};
  co_await send(std::move(request));
}

QCoro::Task<BackendResponse> BackendClient::proceed(std::size_t index, BackendRequest request) {
  // With two interceptors, indexes 0 and 1 run them and index 2 goes to the network.
  if (index >= _interceptors.size()) co_return co_await transport(std::move(request));
  // Keeps the interceptor alive for the whole call even if the list changes meanwhile.
  const std::shared_ptr<BackendInterceptor> interceptor = _interceptors[index];
  co_return co_await interceptor->intercept(std::move(request), BackendChain(*this, index + 1));
}

QNetworkReply* BackendClient::start(const BackendRequest& request) {
  QNetworkRequest networkRequest(request.url);
  // Qt aborts the transfer when no bytes move for this long, so a slow but steady answer may take
  // longer in total.
  networkRequest.setTransferTimeout(static_cast<int>(_options.timeout.count()));
  networkRequest.setRawHeader("Accept", "application/json");
  if (!request.body.isEmpty())
    networkRequest.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
  // Applied last, so that a request's own Accept or Content-Type replaces the default set above.
  for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
  return _network.sendCustomRequest(networkRequest, request.method, request.body);
}

QCoro::Task<BackendResponse> BackendClient::transport(BackendRequest request) {
  // Becomes null if the reply is destroyed during the wait, which the check after it relies on.
  QPointer<QNetworkReply> reply = start(request);
  // Not QCoro's wait: a reply deleted with its network manager never finishes, and that wait
  // would stay suspended for good.
  if (!reply->isFinished()) {
    // Awaited only while the reply is running, since one that has finished may never emit the
    // signal again.
    auto finishing = nextEmission(reply.data(), &QNetworkReply::finished);
    co_await std::move(finishing);
  }
  if (!reply) throw BackendError(0, describe(request) + " was cancelled");
  // Scheduled ahead of the throw below, so the reply is freed on both ways out; the deletion waits
  // for the event loop, so the reply can still be read here.
  reply->deleteLater();

  // Tests the status attribute and not error(), because Qt reports a 404 as an error too: a 404 is
  // returned as a response, while a refused connection has no status and throws.
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    // A transfer time-out aborts the reply; nothing else here cancels one.
    const std::string reason = reply->error() == QNetworkReply::OperationCanceledError
                                   ? "timed out"
                                   : "failed: " + reply->errorString().toStdString();
    throw BackendError(0, describe(request) + ' ' + reason);
  }
  co_return BackendResponse{status.toInt(), reply->readAll()};
}

nlohmann::json decodeJsonObject(const BackendResponse& response) {
  if (response.body.trimmed().isEmpty()) throw FormatError("The answer has an empty body");
  auto json = nlohmann::json::parse(response.body.constData(),
                                    response.body.constData() + response.body.size(), nullptr,
                                    /*allow_exceptions=*/false);
  // A parse failure gives a discarded value, which is not an object either, so malformed JSON also
  // ends here.
  if (!json.is_object()) throw FormatError("The answer is not a JSON object");
  return json;
}

}  // namespace lumra::core
