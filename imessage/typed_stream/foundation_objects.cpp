/*
 * Reads the bodies of known Foundation objects from an Unarchiver and keeps the table that finds a
 * reader by class name. An entry's read pointer is an instance of fromUnarchiver, which checks the
 * version, creates the object and lets its decode pull the values. The decode methods ask for
 * values in archived order, including those they drop, because the next read begins where the last
 * one ended.
 */
#include "imessage/typed_stream/foundation_objects.h"

#include <algorithm>

#include "core/errors.h"
#include "imessage/typed_stream/unarchiver.h"

namespace lumra::imessage {
namespace {

template <typename T>
std::shared_ptr<const KnownArchivedObject> fromUnarchiver(Unarchiver& unarchiver,
                                                          const CClass& archivedClass) {
  // Checked before the object's body is read. T::kClassVersion and decode may be inherited:
  // NSMutableString uses NSString's version 1 and its decode.
  if (archivedClass.version != T::kClassVersion) {
    throw core::Error("Unsupported version: " + std::to_string(archivedClass.version));
  }
  auto object = std::make_shared<T>();
  object->decode(unarchiver);
  return object;
}

// An element count of type "i"; anything but an integer counts as -1.
std::int64_t decodeSignedCount(Unarchiver& unarchiver, const ArchivedObject& object) {
  auto countValue = unarchiver.decodeValueOfType("i");
  auto count = countValue.asInteger() ? *countValue.asInteger() : -1;
  if (count < 0) {
    throw core::Error(object.typeName() +
                      " element count cannot be negative: " + std::to_string(count));
  }
  return count;
}

template <typename T>
void add(ArchivedClassesByName& registry, const char* name) {
  registry.add(
      {&fromUnarchiver<T>, std::make_shared<const CClass>(SharedBytes(name), T::kClassVersion)});
}

// A four-byte UTF-8 sequence is two units, a continuation byte none, any other byte one.
std::int64_t utf16Length(std::string_view utf8) {
  std::int64_t units = 0;
  for (const char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte <= 0xBF) continue;
    // C3 A9 adds 1 + 0 and F0 9F 98 80 adds 2 + 0 + 0 + 0, so these six bytes are 3 units.
    units += byte >= 0xF0 && byte <= 0xF4 ? 2 : 1;
  }
  return units;
}

}  // namespace

void ArchivedClassesByName::add(ArchivedClassEntry entry) {
  const auto& name = entry.archivedClass->name.str();
  auto same = std::find_if(_entries.begin(), _entries.end(),
                           [&](const auto& known) { return known.archivedClass->name == name; });
  if (same != _entries.end()) {
    *same = std::move(entry);
  } else {
    _entries.push_back(std::move(entry));
  }
}

// The result points into the vector, so a later add may leave it dangling.
const ArchivedClassEntry* ArchivedClassesByName::find(std::string_view name) const {
  // Names of one length mostly differ in their last letter ("NSString", "NSNumber"): comparing
  // it first leaves one full comparison per lookup.
  for (const auto& entry : _entries) {
    const std::string& known = entry.archivedClass->name.str();
    // The empty check guards back(), which needs at least one character; the sizes are equal, so
    // it covers both names.
    if (known.size() == name.size() && (name.empty() || known.back() == name.back()) &&
        known == name) {
      return &entry;
    }
  }
  return nullptr;
}

// find matches whole names and knows no superclasses, so each mutable class needs an entry of its
// own.
void registerFoundationClasses(ArchivedClassesByName& registry) {
  add<NSObject>(registry, "NSObject");
  add<NSString>(registry, "NSString");
  add<NSMutableString>(registry, "NSMutableString");
  add<NSAttributedString>(registry, "NSAttributedString");
  add<NSMutableAttributedString>(registry, "NSMutableAttributedString");
  add<NSData>(registry, "NSData");
  add<NSMutableData>(registry, "NSMutableData");
  add<NSDate>(registry, "NSDate");
  add<NSValue>(registry, "NSValue");
  add<NSNumber>(registry, "NSNumber");
  add<NSArray>(registry, "NSArray");
  add<NSMutableArray>(registry, "NSMutableArray");
  add<NSSet>(registry, "NSSet");
  add<NSMutableSet>(registry, "NSMutableSet");
  add<NSDictionary>(registry, "NSDictionary");
  add<NSMutableDictionary>(registry, "NSMutableDictionary");
}

const ArchivedClassesByName& archivedClassesByName() {
  // Initialisation of a local static is guarded by the language: threads that arrive together
  // still build it once.
  static const ArchivedClassesByName registry = [] {
    ArchivedClassesByName readers;
    registerFoundationClasses(readers);
    return readers;
  }();
  return registry;
}

void NSString::decode(Unarchiver& unarchiver) {
  auto value = unarchiver.decodeValueOfType("+");
  // A null leaves the string at its default; a value that is neither bytes nor null is kept as its
  // text.
  if (auto bytes = value.asBytes()) {
    string = bytes->value;
  } else if (!value.isNull()) {
    string = SharedBytes(value.toString());
  }
  length = utf16Length(string.str());
}

void NSData::decode(Unarchiver& unarchiver) {
  data = unarchiver.decodeDataObject();
}

void NSDate::decode(Unarchiver& unarchiver) {
  unarchiver.decodeValueOfType("d");
}

void NSValue::decode(Unarchiver& unarchiver) {
  auto encodingValue = unarchiver.decodeValueOfType("*");
  // A view of the value above, which outlives its use.
  std::string_view encoding;
  if (auto bytes = encodingValue.asBytes()) {
    encoding = bytes->value.str();
  } else if (auto text = encodingValue.asText()) {
    encoding = text->value;
  } else {
    throw core::Error("Invalid type encoding: " + encodingValue.toString());
  }
  // The first value names the type of the second: after "i" an integer is read.
  value = unarchiver.decodeValueOfType(encoding);
}

void NSArray::decode(Unarchiver& unarchiver) {
  auto count = decodeSignedCount(unarchiver, *this);
  for (std::int64_t i = 0; i < count; ++i) unarchiver.decodeValueOfType("@");
}

void NSSet::decode(Unarchiver& unarchiver) {
  // Unsigned here, where arrays and dictionaries use a signed count; anything but an integer reads
  // no elements.
  auto countValue = unarchiver.decodeValueOfType("I");
  auto count = countValue.asInteger() ? *countValue.asInteger() : 0;
  for (std::int64_t i = 0; i < count; ++i) unarchiver.decodeValueOfType("@");
}

void NSDictionary::decode(Unarchiver& unarchiver) {
  auto count = decodeSignedCount(unarchiver, *this);
  // The count is the stream's word: only a few entries are made room for ahead.
  contents.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, 16)));
  for (std::int64_t i = 0; i < count; ++i) {
    // The key gets its own statement because the order in which arguments are evaluated is
    // unspecified, and the key comes first in the stream.
    auto key = unarchiver.decodeValueOfType("@");
    contents.emplace_back(std::move(key), unarchiver.decodeValueOfType("@"));
  }
}

}  // namespace lumra::imessage
