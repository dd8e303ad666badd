#include "core/user/user_rds.h"

#include "core/backend/backend_client.h"

namespace lumra::core {

UserRDs::UserRDs(BackendClient& client, QString basePath)
    : _client(client), _basePath(std::move(basePath)) {}

QCoro::Task<RemoteUserDto> UserRDs::getUser() {
  const auto answer = co_await _client.getJson(_client.endpoint(_basePath, "/me"));
  co_return answer.get<RemoteUserDto>();
}

}  // namespace lumra::core
