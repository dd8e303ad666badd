#pragma once

#include "core/auth/auth_lds.h"

namespace lumra::core {

class SecureStorage;

// The session as the JSON entry "auth_session" of the encrypted store.
class AuthSecureLDs : public AuthLDs {
 public:
  static constexpr auto kAuthSessionKey = "auth_session";

  explicit AuthSecureLDs(SecureStorage& storage) : _storage(storage) {}

  std::optional<AuthSession> getAuthSession() const override;
  void setAuthSession(const AuthSession& session) override;
  void logout() override;

 private:
  SecureStorage& _storage;
};

}  // namespace lumra::core
