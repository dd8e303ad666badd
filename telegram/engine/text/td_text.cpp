/*
 * Walks nested JSON by field names without throwing on a missing step.
 */
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram::td {

using nlohmann::json;

const json& objectAt(const json& object, std::initializer_list<const char*> path) {
  // Static, because a reference to it is returned. A found value lies inside `object`, so the
  // result must not outlive that.
  static const json kNull;
  const json* at = &object;
  for (const char* name : path) {
    if (!at->is_object()) return kNull;
    const auto it = at->find(name);
    if (it == at->end()) return kNull;
    at = &*it;
  }
  return *at;
}

QString textAt(const json& object, std::initializer_list<const char*> path) {
  const json& at = objectAt(object, path);
  return at.is_string() ? QString::fromStdString(at.get<std::string>()) : QString();
}

}  // namespace lumra::telegram::td
