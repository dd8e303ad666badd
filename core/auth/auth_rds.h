/*
 * Declares a thin wrapper that sends the session calls through a borrowed client.
 */
#pragma once

#include <QCoroTask>
#include <QString>

#include "core/auth/auth_session.h"

namespace lumra::core {

class BackendClient;

// The backend's "/auth" calls.
class AuthRDs {
 public:
  static constexpr auto kBasePath = "/auth";

  explicit AuthRDs(BackendClient& client, QString basePath = kBasePath);

  // AuthRepository takes the options from here to build the separate client for its refresh.
  BackendClient& client() const { return _client; }

  QCoro::Task<AuthSession> loginWithGoogle(GoogleAuthDto dto);
  QCoro::Task<AuthSession> refreshAuthSession(RefreshAuthSessionDto dto);
  QCoro::Task<> logout();

 private:
  // Not owned: it must outlive this object and its running calls.
  BackendClient& _client;
  QString _basePath;
};

}  // namespace lumra::core
