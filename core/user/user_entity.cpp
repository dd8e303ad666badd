/*
 * Builds the app's user from the backend's DTO and writes it out as JSON.
 */
#include "core/user/user_entity.h"

#include "core/json_support.h"
#include "core/user/remote_user_dto.h"

namespace lumra::core {

// A missing name becomes an empty string, since displayName is not optional. The phone number and
// the local photo start empty because the DTO has no field for either.
UserEntity UserEntity::fromRemote(const RemoteUserDto& remote) {
  return {.id = remote.id,
          .displayName = remote.name.value_or(QString()),
          .email = remote.email,
          .phoneNumber = std::nullopt,
          .photoRemoteUrl = remote.picture,
          .photoLocalUrl = std::nullopt};
}

void to_json(nlohmann::json& json, const UserEntity& user) {
  json = {{"id", user.id},
          {"displayName", user.displayName},
          {"email", textOrNull(user.email)},
          {"phoneNumber", textOrNull(user.phoneNumber)},
          {"photoRemoteUrl", textOrNull(user.photoRemoteUrl)},
          {"photoLocalUrl", textOrNull(user.photoLocalUrl)}};
}

}  // namespace lumra::core
