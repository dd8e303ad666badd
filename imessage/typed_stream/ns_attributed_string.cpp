#include <map>
#include <string_view>

#include "imessage/typed_stream/foundation_objects.h"
#include "imessage/typed_stream/unarchiver.h"

namespace lumra::imessage {
namespace {

std::string readString(Unarchiver& unarchiver) {
  Value first;
  unarchiver.decodeGroupValues({&first, 1});
  auto string = first.as<NSString>();
  return string ? string->string : std::string();
}

// An attribute value as the attribute map keeps it; nothing when it is skipped.
std::optional<Value> attributeValue(const Unarchiver& unarchiver, const Value& value) {
  if (auto string = value.as<NSString>()) return Value::text(string->string);
  if (auto wrapped = value.as<NSValue>()) {
    if (wrapped->value.isNull()) return std::nullopt;
    return wrapped->value;
  }
  auto data = value.as<NSData>();
  if (!data || unarchiver.mode() == BinaryDecoding::none) return std::nullopt;
  if (auto decoded = unarchiver.decodeNested(data->data)) {
    auto list = decoded->asList();
    return list && list->size() == 1 ? list->front() : *decoded;
  }
  if (unarchiver.mode() == BinaryDecoding::all) return Value::bytes(data->data);
  return std::nullopt;
}

Value::Map readAttributeValue(Unarchiver& unarchiver) {
  Value first;
  unarchiver.decodeGroupValues({&first, 1});
  Value::Map attributes;
  auto dictionary = first.as<NSDictionary>();
  if (!dictionary) return attributes;
  attributes.reserve(dictionary->contents.size());
  for (const auto& [key, value] : dictionary->contents) {
    auto name = key.as<NSString>();
    if (!name) continue;
    if (auto attribute = attributeValue(unarchiver, value)) {
      attributes.emplace_back(Value::text(name->string), std::move(*attribute));
    }
  }
  return attributes;
}

// The string's length in UTF-16 code units, which the attribute runs count in: a four-byte
// UTF-8 sequence is two units, a continuation byte none, any other byte one.
std::int64_t utf16Length(std::string_view utf8) {
  std::int64_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte <= 0xBF) continue;
    units += byte >= 0xF0 && byte <= 0xF4 ? 2 : 1;
  }
  return units;
}

// Runs of (attribute dictionary number, length) until they cover the string or the object
// ends (runs of real bodies may stop short of the text); each dictionary is archived after the
// first run that uses it.
void readAttributes(Unarchiver& unarchiver, std::int64_t length) {
  std::map<std::int64_t, Value::Map> dictionaries;
  std::int64_t total = 0;
  while (total < length && !unarchiver.atObjectEnd()) {
    Value values[2];
    bool complete = unarchiver.decodeGroupValues(values) >= 2;
    auto number = complete ? values[0].number().value_or(0) : 0;
    auto runLength = complete ? values[1].number().value_or(0) : 0;
    if (!dictionaries.contains(number))
      dictionaries.emplace(number, readAttributeValue(unarchiver));
    if (__builtin_add_overflow(total, runLength, &total)) break;
  }
}

}  // namespace

void NSAttributedString::decode(Unarchiver& unarchiver) {
  string = readString(unarchiver);
  readAttributes(unarchiver, utf16Length(string));
}

}  // namespace lumra::imessage
