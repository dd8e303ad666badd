#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::core {

enum class AuthenticationStatus { authenticated, unauthenticated };

// The backend's own tokens, as stored under "auth_session".
struct AuthSession {
  QString accessToken;
  QString refreshToken;
  bool operator==(const AuthSession&) const = default;
};

// Google's tokens, exchanged for an AuthSession.
struct GoogleAuthDto {
  QString idToken;
  QString accessToken;
};

struct RefreshAuthSessionDto {
  QString refreshToken;
};

// The tokens the interceptor works with; both none while signed out.
struct TokenPair {
  std::optional<QString> accessToken;
  std::optional<QString> refreshToken;
  bool operator==(const TokenPair&) const = default;
};

void to_json(nlohmann::json& json, const AuthSession& session);
// FormatError or TypeError unless both keys hold texts.
void from_json(const nlohmann::json& json, AuthSession& session);
void to_json(nlohmann::json& json, const GoogleAuthDto& dto);
void to_json(nlohmann::json& json, const RefreshAuthSessionDto& dto);

}  // namespace lumra::core
