/*
 * Declares the remote source that UserRepository loads the user from.
 */
#pragma once

#include <QCoroTask>
#include <QString>

#include "core/user/remote_user_dto.h"

namespace lumra::core {

class BackendClient;

// The backend's "/users" calls.
class UserRDs {
 public:
  static constexpr auto kBasePath = "/users";

  explicit UserRDs(BackendClient& client, QString basePath = kBasePath);

  QCoro::Task<RemoteUserDto> getUser();

 private:
  // Used inside the getUser coroutine, so the client must outlive that call.
  BackendClient& _client;
  QString _basePath;
};

}  // namespace lumra::core
