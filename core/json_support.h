#pragma once

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/errors.h"

// QString travels in JSON as UTF-8 text.
namespace nlohmann {
template <>
struct adl_serializer<QString> {
  static void to_json(json& j, const QString& text) { j = text.toStdString(); }
  static void from_json(const json& j, QString& text) {
    if (!j.is_string())
      throw lumra::core::TypeError("Expected a string, got " + std::string(j.type_name()));
    text = QString::fromStdString(j.get_ref<const std::string&>());
  }
};
}  // namespace nlohmann

namespace lumra::core {

// A record's field; FormatError when the object or the field is missing.
inline const nlohmann::json& requiredField(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) throw FormatError("Expected a JSON object");
  const auto it = object.find(key);
  if (it == object.end()) throw FormatError(std::string("Missing field ") + key);
  return *it;
}

// An optional field: nullptr when it is absent or null.
inline const nlohmann::json* optionalField(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) throw FormatError("Expected a JSON object");
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// An optional text field: none when it is absent or null.
inline std::optional<QString> optionalText(const nlohmann::json& object, const char* key) {
  const auto* value = optionalField(object, key);
  if (!value) return std::nullopt;
  return value->get<QString>();
}

// An optional text as JSON: the text, or null.
inline nlohmann::json textOrNull(const std::optional<QString>& text) {
  return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

}  // namespace lumra::core
