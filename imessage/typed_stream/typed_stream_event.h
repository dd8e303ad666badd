#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace lumra::imessage {

// What an object reference points at in the shared object table.
enum class ObjectReferenceType { cString, classRef, object };

// "ObjectReferenceType.object" and so on.
std::string toString(ObjectReferenceType type);

enum class TypedStreamEventKind {
  beginTypedValues,
  endTypedValues,
  integer,
  real,
  byteString,
  null,
  cString,
  atom,
  selector,
  byteArray,
  beginArray,
  endArray,
  beginStruct,
  endStruct,
  beginObject,
  endObject,
  singleClass,
  objectReference,
};

// One event of the reader. Byte views point into the reader's data and stay valid as long as
// the reader lives.
struct TypedStreamEvent {
  TypedStreamEventKind kind = TypedStreamEventKind::null;
  // integer value, array element count, class version or reference number.
  std::int64_t number = 0;
  double real = 0;
  // byte string, CString/Atom/Selector contents, byte array, struct name, class name;
  // absent for a nil Atom/Selector and an unnamed struct.
  std::optional<std::string_view> bytes{};
  ObjectReferenceType referenceType = ObjectReferenceType::object;
  // BeginTypedValues: the group's single encodings.
  std::span<const std::string_view> encodings{};
  // CString, SingleClass, BeginTypedValues and an Atom or Selector with contents: the number of
  // the shared string they were read from. Events of one number carry the same bytes.
  std::size_t sharedString = 0;
};

// The event's type name as error messages print it ("BeginTypedValues", "EndObject", ...).
std::string_view typeName(const TypedStreamEvent& event);

}  // namespace lumra::imessage
