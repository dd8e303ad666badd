/*
 * Appends typedstream bytes to one buffer while keeping the numbering a reader would build up: one
 * table for shared strings, and one count that objects, classes and C strings draw from together.
 * A string or class seen before goes out as a reference, its number less 110, so the bytes of a
 * value depend on what was written earlier. The Foundation helpers are made of the same small
 * writers and close each object they begin. Calls must therefore come in stream order, since
 * nothing is patched afterwards.
 */
#include "testing/typedstream_builder/typed_stream_builder.h"

#include <algorithm>
#include <bit>

namespace lumra::testing {
namespace {

constexpr int kNew = 0x84;
constexpr int kNil = 0x85;
constexpr int kEndOfObject = 0x86;
constexpr std::int64_t kReferenceBase = 110;

const std::vector<ArchivedClassSpec> kNSObject{{"NSObject", 0}};

// Closes a chain with the root class, so callers list only the classes derived from it.
std::vector<ArchivedClassSpec> chainOf(std::vector<ArchivedClassSpec> classes) {
  classes.insert(classes.end(), kNSObject.begin(), kNSObject.end());
  return classes;
}

}  // namespace

TypedStreamBuilder::TypedStreamBuilder(ByteOrder order) : _order(order) {
  // 11 is the length of the signature that follows; both spellings have 11 characters. The byte
  // order also applies to the system version: 1000 is 81 E8 03 in little endian and 81 03 E8 in
  // big endian.
  raw({4, 11});
  raw(order == ByteOrder::bigEndian ? "typedstream" : "streamtyped");
  integer(1000);
}

TypedStreamBuilder TypedStreamBuilder::withoutHeader(ByteOrder order) {
  return TypedStreamBuilder(NoHeader{}, order);
}

TypedStreamBuilder& TypedStreamBuilder::raw(std::initializer_list<int> bytes) {
  for (int byte : bytes) _bytes.push_back(static_cast<char>(byte));
  return *this;
}

TypedStreamBuilder& TypedStreamBuilder::raw(std::string_view bytes) {
  _bytes.append(bytes);
  return *this;
}

void TypedStreamBuilder::writeOrdered(std::uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    auto shift = _order == ByteOrder::bigEndian ? 8 * (size - 1 - i) : 8 * i;
    _bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  }
}

// The one-byte range stops at -110 (0x92) because the bytes 0x81 to 0x86 serve as tags here. -111
// thus takes three bytes, 81 91 FF in little endian. Values must fit 32 bits, as the last form
// keeps the low 32 only.
TypedStreamBuilder& TypedStreamBuilder::integer(std::int64_t value) {
  if (value >= -110 && value <= 127) {
    _bytes.push_back(static_cast<char>(value));
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    raw({0x81});
    writeOrdered(static_cast<std::uint16_t>(value), 2);
  } else {
    raw({0x82});
    writeOrdered(static_cast<std::uint32_t>(value), 4);
  }
  return *this;
}

TypedStreamBuilder& TypedStreamBuilder::real(double value, bool isDouble) {
  raw({0x83});
  if (isDouble) {
    writeOrdered(std::bit_cast<std::uint64_t>(value), 8);
  } else {
    writeOrdered(std::bit_cast<std::uint32_t>(static_cast<float>(value)), 4);
  }
  return *this;
}

TypedStreamBuilder& TypedStreamBuilder::nil() {
  return raw({kNil});
}

TypedStreamBuilder& TypedStreamBuilder::unsharedString(std::string_view bytes) {
  integer(static_cast<std::int64_t>(bytes.size()));
  return raw(bytes);
}

TypedStreamBuilder& TypedStreamBuilder::sharedString(std::string_view text) {
  if (auto known = _sharedStrings.find(text); known != _sharedStrings.end()) {
    return integer(known->second - kReferenceBase);
  }
  // The size is read before the insertion, so the first string gets number 0 and its next use is
  // the single byte 0x92 (-110).
  _sharedStrings.emplace(std::string(text), static_cast<std::int64_t>(_sharedStrings.size()));
  raw({kNew});
  return unsharedString(text);
}

TypedStreamBuilder& TypedStreamBuilder::cString(std::string_view text) {
  // The C string takes an object number even when its contents are already shared. A first "q" is
  // 84 84 01 71: one tag for the C string, one for the new shared string.
  ++_objectCount;
  raw({kNew});
  return sharedString(text);
}

TypedStreamBuilder& TypedStreamBuilder::group(std::string_view encoding) {
  return sharedString(encoding);
}

TypedStreamBuilder& TypedStreamBuilder::beginObject(const std::vector<ArchivedClassSpec>& chain) {
  raw({kNew});
  // The object takes its number before its classes do. In a fresh stream a first NSString is 0,
  // its class 1 and NSObject 2; a second one is 3 and refers to class 1 as 0x93.
  ++_objectCount;
  for (const auto& archivedClass : chain) {
    if (auto known = _classes.find(archivedClass.name); known != _classes.end()) {
      // A known class already has its superclasses behind it in the stream, so the reference ends
      // the chain and no nil follows. Classes are matched by name alone; a different version given
      // later is not written.
      return objectReference(known->second);
    }
    raw({kNew});
    sharedString(archivedClass.name);
    integer(archivedClass.version);
    _classes.emplace(archivedClass.name, _objectCount++);
  }
  return nil();
}

TypedStreamBuilder& TypedStreamBuilder::endObject() {
  return raw({kEndOfObject});
}

TypedStreamBuilder& TypedStreamBuilder::objectReference(std::int64_t number) {
  return integer(number - kReferenceBase);
}

TypedStreamBuilder& TypedStreamBuilder::nsString(std::string_view text, bool isMutable) {
  auto chain =
      isMutable ? chainOf({{"NSMutableString", 1}, {"NSString", 1}}) : chainOf({{"NSString", 1}});
  group("@").beginObject(chain);
  // The text is length-prefixed and unshared, so equal texts are written out in full each time.
  return group("+").unsharedString(text).endObject();
}

TypedStreamBuilder& TypedStreamBuilder::nsNumber(std::int64_t value) {
  group("@").beginObject(chainOf({{"NSNumber", 0}, {"NSValue", 0}}));
  // The number names its own value type as a C string before the value, which takes one more
  // object number.
  group("*").cString("q");
  return group("q").integer(value).endObject();
}

TypedStreamBuilder& TypedStreamBuilder::nsData(std::string_view bytes) {
  group("@").beginObject(chainOf({{"NSData", 0}}));
  group("i").integer(static_cast<std::int64_t>(bytes.size()));
  // The array encoding carries the length, "[5c]" for five bytes, so the bytes need no prefix and
  // each new length adds a shared string.
  group("[" + std::to_string(bytes.size()) + "c]").raw(bytes);
  return endObject();
}

TypedStreamBuilder& TypedStreamBuilder::nsDictionary(
    const std::vector<std::pair<Writer, Writer>>& entries) {
  group("@").beginObject(chainOf({{"NSDictionary", 0}}));
  group("i").integer(static_cast<std::int64_t>(entries.size()));
  for (const auto& [key, value] : entries) {
    key(*this);
    value(*this);
  }
  return endObject();
}

TypedStreamBuilder& TypedStreamBuilder::attributedString(
    std::string_view text, const std::vector<AttributeRun>& runs, bool isMutable,
    std::function<void(TypedStreamBuilder&, std::int64_t)> writeDictionary) {
  if (!writeDictionary) {
    writeDictionary = [](TypedStreamBuilder& builder, std::int64_t number) {
      builder.nsDictionary({{[](auto& b) { b.nsString("__kIMMessagePartAttributeName"); },
                             [number](auto& b) { b.nsNumber(number); }}});
    };
  }
  auto chain = isMutable ? chainOf({{"NSMutableAttributedString", 0}, {"NSAttributedString", 0}})
                         : chainOf({{"NSAttributedString", 0}});
  group("@").beginObject(chain);
  nsString(text, isMutable);
  std::vector<std::int64_t> written;
  for (const auto& run : runs) {
    group("iI").integer(run.dictionary).integer(run.length);
    // Runs {1, 5}, {2, 3}, {1, 4} write a dictionary after the first and second pair only; the
    // third refers to dictionary 1 by its number. Run lengths are written as given, without a
    // check against the text.
    if (std::find(written.begin(), written.end(), run.dictionary) == written.end()) {
      written.push_back(run.dictionary);
      writeDictionary(*this, run.dictionary);
    }
  }
  return endObject();
}

}  // namespace lumra::testing
