/*
 * Saves the session as JSON text in one entry of the secure store and parses it back on reading.
 */
#include "core/auth/auth_secure_lds.h"

#include "core/backend/backend_log.h"
#include "core/json_support.h"
#include "core/secure_storage/secure_storage.h"

namespace lumra::core {

std::optional<AuthSession> AuthSecureLDs::getAuthSession() const {
  const auto stored = _storage.read(kAuthSessionKey);
  if (!stored) return std::nullopt;
  try {
    return nlohmann::json::parse(stored->toStdString()).get<AuthSession>();
  } catch (const std::exception& error) {
    // Broken JSON and a missing token end up here alike: the caller sees no session, just as with
    // an absent entry, and the app starts signed out.
    qCWarning(lcBackend) << "Stored auth session is unreadable:" << error.what();
    return std::nullopt;
  }
}

void AuthSecureLDs::setAuthSession(const AuthSession& session) {
  _storage.write(kAuthSessionKey, QString::fromStdString(nlohmann::json(session).dump()));
}

void AuthSecureLDs::logout() {
  _storage.remove(kAuthSessionKey);
}

}  // namespace lumra::core
