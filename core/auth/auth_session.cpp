/*
 * Converts the session types to and from JSON, both for the backend calls and for the stored
 * entry.
 */
#include "core/auth/auth_session.h"

#include "core/json_support.h"

namespace lumra::core {

void to_json(nlohmann::json& json, const AuthSession& session) {
  // These keys must stay equal to those from_json reads, or sessions already stored no longer
  // load.
  json = {{"accessToken", session.accessToken}, {"refreshToken", session.refreshToken}};
}

void from_json(const nlohmann::json& json, AuthSession& session) {
  session.accessToken = requiredField(json, "accessToken").get<QString>();
  session.refreshToken = requiredField(json, "refreshToken").get<QString>();
}

void to_json(nlohmann::json& json, const GoogleAuthDto& dto) {
  json = {{"idToken", dto.idToken}, {"accessToken", dto.accessToken}};
}

void to_json(nlohmann::json& json, const RefreshAuthSessionDto& dto) {
  json = {{"refreshToken", dto.refreshToken}};
}

}  // namespace lumra::core
