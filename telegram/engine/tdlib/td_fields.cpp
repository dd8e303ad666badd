/*
 * Reads fields out of TDLib's JSON objects without throwing on a missing or mistyped one. The
 * public readers go through a few private helpers that check the object, the field and its type,
 * and fall back to 0, an empty view or a shared empty value. Returned references and views point
 * into the object passed in, or into those shared values, so the object must outlive them.
 */
#include "telegram/engine/tdlib/td_fields.h"

#include <cctype>
#include <charconv>

namespace lumra::telegram::td {

namespace {
// Static, so that a reference returned for an absent field stays valid after the call.
const json& nullJson() {
  static const json null;
  return null;
}
const json& emptyArray() {
  static const json array = json::array();
  return array;
}
const json& arrayField(const json& object, const char* name) {
  if (!object.is_object()) return emptyArray();
  auto found = object.find(name);
  return found != object.end() && found->is_array() ? *found : emptyArray();
}
// A string counts only if it is a whole decimal number in range: "-1001" gives -1001, while "12a",
// "" and a value past 64 bits give 0.
std::int64_t int64Value(const json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (!value.is_string()) return 0;
  const auto& text = value.get_ref<const std::string&>();
  std::int64_t number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size() ? number : 0;
}
}  // namespace

std::string_view typeOf(const json& object) {
  if (!object.is_object()) return {};
  auto found = object.find("@type");
  if (found == object.end() || !found->is_string()) return {};
  return found->get_ref<const std::string&>();
}

std::string className(std::string_view type) {
  std::string name(type);
  // The cast matters: toupper is undefined for a negative char.
  if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

// An object without "@type" gives an empty name, not "Null".
std::string classNameOf(const std::optional<json>& answer) {
  if (!answer || answer->is_null()) return "Null";
  return className(typeOf(*answer));
}

bool typeIsOneOf(const json& object, const std::vector<std::string>& types) {
  const auto type = typeOf(object);
  for (const auto& candidate : types) {
    if (candidate == type) return true;
  }
  return false;
}

std::int64_t int64Field(const json& object, const char* name) {
  if (!object.is_object()) return 0;
  auto found = object.find(name);
  return found == object.end() ? 0 : int64Value(*found);
}

const json& objectField(const json& object, const char* name) {
  if (!object.is_object()) return nullJson();
  auto found = object.find(name);
  return found != object.end() && found->is_object() ? *found : nullJson();
}

// An unreadable id stays in the list as 0, so positions match TDLib's array.
std::vector<std::int64_t> messageIdsOf(const json& object) {
  std::vector<std::int64_t> ids;
  for (const auto& id : arrayField(object, "message_ids")) ids.push_back(int64Value(id));
  return ids;
}

const json& positionsOf(const json& update) {
  return arrayField(update, "positions");
}

const json& chatFoldersOf(const json& update) {
  return arrayField(update, "chat_folders");
}

// Copies the elements, so the list outlives its source; entries that are not objects, such as
// null, are dropped.
std::vector<json> messagesOf(const json& messages) {
  std::vector<json> list;
  for (const auto& message : arrayField(messages, "messages")) {
    if (message.is_object()) list.push_back(message);
  }
  return list;
}

}  // namespace lumra::telegram::td
