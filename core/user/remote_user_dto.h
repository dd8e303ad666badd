#pragma once

#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::core {

// The backend's user, as "/users/me" answers it.
struct RemoteUserDto {
  QString id;
  QString googleId;
  std::optional<QString> email;
  std::optional<QString> name;
  std::optional<QString> picture;
  QDateTime createdAt;
  QDateTime updatedAt;
  bool operator==(const RemoteUserDto&) const = default;
};

// "id", "googleId", "createdAt" and "updatedAt" are required; the times are ISO 8601.
void from_json(const nlohmann::json& json, RemoteUserDto& dto);
void to_json(nlohmann::json& json, const RemoteUserDto& dto);

}  // namespace lumra::core
