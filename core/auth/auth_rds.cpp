#include "core/auth/auth_rds.h"

#include "core/backend/backend_client.h"

namespace lumra::core {

AuthRDs::AuthRDs(BackendClient& client, QString basePath)
    : _client(client), _basePath(std::move(basePath)) {}

QCoro::Task<AuthSession> AuthRDs::loginWithGoogle(GoogleAuthDto dto) {
  const auto answer = co_await _client.postJson(_client.endpoint(_basePath, "/google"), nlohmann::json(dto));
  co_return answer.get<AuthSession>();
}

QCoro::Task<AuthSession> AuthRDs::refreshAuthSession(RefreshAuthSessionDto dto) {
  const auto answer = co_await _client.postJson(_client.endpoint(_basePath, "/refresh"), nlohmann::json(dto));
  co_return answer.get<AuthSession>();
}

QCoro::Task<> AuthRDs::logout() { co_await _client.post(_client.endpoint(_basePath, "/logout")); }

}  // namespace lumra::core
