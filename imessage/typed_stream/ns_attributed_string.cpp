#include <array>
#include <cstddef>
#include <memory_resource>
#include <set>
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

// An attribute dictionary (the next group). Only the string is kept, so its map of attributes
// is not built; its data values are still decoded as archives of their own, as the mode asks.
void readAttributeValue(Unarchiver& unarchiver) {
  Value first;
  unarchiver.decodeGroupValues({&first, 1});
  auto dictionary = first.as<NSDictionary>();
  if (!dictionary || unarchiver.mode() == BinaryDecoding::none) return;
  for (const auto& [key, value] : dictionary->contents) {
    if (!key.as<NSString>()) continue;
    if (auto data = value.as<NSData>()) unarchiver.decodeNested(data->data);
  }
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
  // The numbers of the dictionaries read (a hostile body may use many); a usual body's few fit
  // in the buffer.
  std::array<std::byte, 512> buffer;
  std::pmr::monotonic_buffer_resource memory(buffer.data(), buffer.size());
  std::pmr::set<std::int64_t> read(&memory);
  std::int64_t total = 0;
  while (total < length && !unarchiver.atObjectEnd()) {
    Value values[2];
    bool complete = unarchiver.decodeGroupValues(values) >= 2;
    auto number = complete ? values[0].number().value_or(0) : 0;
    auto runLength = complete ? values[1].number().value_or(0) : 0;
    if (read.insert(number).second) readAttributeValue(unarchiver);
    if (__builtin_add_overflow(total, runLength, &total)) break;
  }
}

}  // namespace

void NSAttributedString::decode(Unarchiver& unarchiver) {
  string = readString(unarchiver);
  readAttributes(unarchiver, utf16Length(string));
}

}  // namespace lumra::imessage
