#pragma once

#include "core/auth/auth_session.h"

namespace lumra::core {

// The tokens in memory, shared by the sign-in repository (which sets them) and the refresh
// interceptor (which reads them for every request and replaces them after a refresh).
class TokenHolder {
 public:
  const TokenPair& tokens() const { return _tokens; }
  void set(TokenPair tokens) { _tokens = std::move(tokens); }
  void clear() { _tokens = {}; }

 private:
  TokenPair _tokens;
};

}  // namespace lumra::core
