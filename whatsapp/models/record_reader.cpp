/*
 * Backs FieldReader's typed reads, checking once that the input is a map so that each lookup can
 * rely on it.
 */
#include "whatsapp/models/record_reader.h"

namespace lumra::whatsapp {

FieldReader::FieldReader(const nlohmann::json& object, const char* record)
    : object_(object), record_(record) {
  if (!object.is_object())
    throw DecodeError(std::string(record) + ": expected a map, got " + object.type_name());
}

const nlohmann::json& FieldReader::raw(const char* key) const {
  // Static because a reference to it is returned; an absent key thus reads like null.
  static const nlohmann::json null;
  const auto it = object_.find(key);
  return it == object_.end() ? null : *it;
}

}  // namespace lumra::whatsapp
