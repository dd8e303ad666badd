#pragma once

#include <QString>
#include <initializer_list>
#include <nlohmann/json.hpp>

namespace lumra::telegram::td {

// The string at `path` inside a TDLib object ({"caption", "text"}); empty when a step is
// missing or not of the expected kind.
QString textAt(const nlohmann::json& object, std::initializer_list<const char*> path);

// The object at `path`; null when a step is missing.
const nlohmann::json& objectAt(const nlohmann::json& object, std::initializer_list<const char*> path);

}  // namespace lumra::telegram::td
