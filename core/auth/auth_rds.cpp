/*
 * Turns each session call into one POST under the base path and, for sign-in and refresh, reads
 * the new tokens from the JSON answer.
 */
#include "core/auth/auth_rds.h"

#include "core/backend/backend_client.h"

namespace lumra::core {

AuthRDs::AuthRDs(BackendClient& client, QString basePath)
    : _client(client), _basePath(std::move(basePath)) {}

QCoro::Task<AuthSession> AuthRDs::loginWithGoogle(GoogleAuthDto dto) {
  QUrl url = _client.endpoint(_basePath, "/google");
  nlohmann::json body = dto;
  const auto answer = co_await _client.postJson(std::move(url), std::move(body));
  // from_json throws when either token is absent, so the caller gets a full session or an
  // exception.
  co_return answer.get<AuthSession>();
}

QCoro::Task<AuthSession> AuthRDs::refreshAuthSession(RefreshAuthSessionDto dto) {
  QUrl url = _client.endpoint(_basePath, "/refresh");
  nlohmann::json body = dto;
  const auto answer = co_await _client.postJson(std::move(url), std::move(body));
  co_return answer.get<AuthSession>();
}

QCoro::Task<> AuthRDs::logout() {
  QUrl url = _client.endpoint(_basePath, "/logout");
  co_await _client.post(std::move(url));
}

}  // namespace lumra::core
