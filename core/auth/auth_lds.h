#pragma once

#include <optional>

#include "core/auth/auth_session.h"

namespace lumra::core {

// Where the session survives restarts.
class AuthLDs {
 public:
  virtual ~AuthLDs() = default;
  // None when nothing usable is stored; never fails for a damaged entry.
  virtual std::optional<AuthSession> getAuthSession() const = 0;
  virtual void setAuthSession(const AuthSession& session) = 0;
  virtual void logout() = 0;
};

}  // namespace lumra::core
