/*
 * Fetches the current user from "/me" under the base path.
 */
#include "core/user/user_rds.h"

#include "core/backend/backend_client.h"

namespace lumra::core {

UserRDs::UserRDs(BackendClient& client, QString basePath)
    : _client(client), _basePath(std::move(basePath)) {}

QCoro::Task<RemoteUserDto> UserRDs::getUser() {
  QUrl url = _client.endpoint(_basePath, "/me");
  const auto answer = co_await _client.getJson(std::move(url));
  // The conversion runs from_json, so a malformed answer throws to the awaiting caller.
  co_return answer.get<RemoteUserDto>();
}

}  // namespace lumra::core
