/*
 * Converts the backend's user from and to JSON, with the times as ISO 8601 text.
 */
#include "core/user/remote_user_dto.h"

#include "core/json_support.h"

namespace lumra::core {

namespace {

QDateTime isoTime(const nlohmann::json& json, const char* key) {
  const auto text = requiredField(json, key).get<QString>();
  const auto time = QDateTime::fromString(text, Qt::ISODateWithMs);
  // fromString reports bad text through an invalid QDateTime instead of throwing, so without this
  // check it would pass into the DTO unnoticed. The error names the field, as in "Unreadable time
  // in createdAt".
  if (!time.isValid()) throw FormatError(std::string("Unreadable time in ") + key);
  return time;
}

}  // namespace

// The fields are filled in order, so a throw at "createdAt" leaves the earlier ones already set in
// `dto`.
void from_json(const nlohmann::json& json, RemoteUserDto& dto) {
  dto.id = requiredField(json, "id").get<QString>();
  dto.googleId = requiredField(json, "googleId").get<QString>();
  dto.email = optionalText(json, "email");
  dto.name = optionalText(json, "name");
  dto.picture = optionalText(json, "picture");
  dto.createdAt = isoTime(json, "createdAt");
  dto.updatedAt = isoTime(json, "updatedAt");
}

void to_json(nlohmann::json& json, const RemoteUserDto& dto) {
  // All seven keys are written, also for absent texts.
  json = {{"id", dto.id},
          {"googleId", dto.googleId},
          {"email", textOrNull(dto.email)},
          {"name", textOrNull(dto.name)},
          {"picture", textOrNull(dto.picture)},
          {"createdAt", dto.createdAt.toString(Qt::ISODateWithMs)},
          {"updatedAt", dto.updatedAt.toString(Qt::ISODateWithMs)}};
}

}  // namespace lumra::core
