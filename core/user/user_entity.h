/*
 * Defines the app's user as a plain value, comparable field by field.
 */
#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::core {

struct RemoteUserDto;

// The signed-in user as the app shows it.
struct UserEntity {
  QString id;
  // Empty when the backend gave no name.
  QString displayName;
  std::optional<QString> email;
  std::optional<QString> phoneNumber;
  std::optional<QString> photoRemoteUrl;
  std::optional<QString> photoLocalUrl;
  bool operator==(const UserEntity&) const = default;

  static UserEntity fromRemote(const RemoteUserDto& remote);
};

// nlohmann::json finds this by argument-dependent lookup, so it has to stay in UserEntity's
// namespace.
void to_json(nlohmann::json& json, const UserEntity& user);

}  // namespace lumra::core
