/*
 * Logs a request line before passing the request down the chain, then the answer or the exception,
 * and changes neither. Every line goes through compact() on its way to the sink or the logging
 * category; answer bodies are first parsed as JSON, masked recursively and written out again.
 */
#include "core/backend/request_logger.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string_view>

#include "core/backend/backend_log.h"

namespace lumra::core {

namespace {

constexpr std::array<std::string_view, 6> kTokenFields = {
    "accessToken", "refreshToken", "idToken", "access_token", "refresh_token", "id_token"};

void mask(nlohmann::json& json) {
  if (json.is_object()) {
    for (auto& [key, value] : json.items()) {
      const bool secret =
          std::find(kTokenFields.begin(), kTokenFields.end(), key) != kTokenFields.end();
      // Only text is replaced; a token field that holds an object or array is searched like any
      // other field.
      if (secret && value.is_string()) {
        value = "***";
      } else {
        mask(value);
      }
    }
  } else if (json.is_array()) {
    for (auto& item : json) mask(item);
  }
}

QString requestLine(const BackendRequest& request) {
  return QString::fromLatin1(request.method) + ' ' +
         request.url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
}

}  // namespace

RequestLogger::RequestLogger(Sink sink) : _sink(std::move(sink)) {}

QCoro::Task<BackendResponse> RequestLogger::intercept(BackendRequest request, BackendChain chain) {
  // Built before the request is moved away, since the failure line needs it too.
  const QString line = requestLine(request);
  print("→ " + line);
  try {
    BackendResponse response = co_await chain.proceed(std::move(request));
    print("← " + QString::number(response.status) + ' ' +
          QString::fromUtf8(maskTokens(response.body)));
    co_return response;
  } catch (const std::exception& error) {
    print("✕ " + line + ": " + QString::fromUtf8(error.what()));
    // Rethrown unchanged, so the caller gets the same error as without the logger.
    throw;
  }
}

QString RequestLogger::compact(const QString& text) {
  const QString line = text.simplified();
  if (line.size() <= kMaxWidth) return line;
  // Keeps one place for the ellipsis: 100 characters become the first 89 plus the ellipsis, 90 in
  // all.
  return line.left(kMaxWidth - 1) + QChar(0x2026);
}

QByteArray RequestLogger::maskTokens(const QByteArray& body) {
  auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr,
                                    /*allow_exceptions=*/false);
  if (json.is_discarded()) return body;
  mask(json);
  // The text is rebuilt from the parsed value, so key order and spacing may differ from the body
  // received.
  return QByteArray::fromStdString(json.dump());
}

void RequestLogger::print(const QString& text) const {
  const QString line = compact(text);
  if (_sink) {
    _sink(line);
  } else {
    qCDebug(lcBackend).noquote() << line;
  }
}

}  // namespace lumra::core
