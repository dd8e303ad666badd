#include <array>
#include <cstddef>
#include <memory_resource>
#include <set>
#include <string_view>

#include "imessage/typed_stream/foundation_objects.h"
#include "imessage/typed_stream/unarchiver.h"

namespace lumra::imessage {
namespace {

// The string object of the string group; none when it holds anything else.
std::shared_ptr<const NSString> readString(Unarchiver& unarchiver) {
  Value first;
  unarchiver.decodeGroupValues({&first, 1});
  return first.share<NSString>();
}

// An attribute dictionary (the next group). Only the string is kept, so its map of attributes
// is not built; its data values are still decoded as archives of their own, as the mode asks,
// once per body for each dictionary and data object however often they are referred to.
void readAttributeValue(Unarchiver& unarchiver) {
  Value first;
  unarchiver.decodeGroupValues({&first, 1});
  auto dictionary = first.as<NSDictionary>();
  if (!dictionary || unarchiver.mode() == BinaryDecoding::none ||
      !unarchiver.firstVisit(*dictionary)) {
    return;
  }
  for (const auto& [key, value] : dictionary->contents) {
    if (!key.as<NSString>()) continue;
    auto data = value.as<NSData>();
    if (data && unarchiver.firstVisit(*data)) unarchiver.decodeNested(data->data);
  }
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
  const auto read = readString(unarchiver);
  if (read) string = read->string;
  readAttributes(unarchiver, read ? read->length : 0);
}

}  // namespace lumra::imessage
