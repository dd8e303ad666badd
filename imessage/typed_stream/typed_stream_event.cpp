/*
 * Turns the two event enumerations into fixed texts. Each function is a plain switch with no
 * default, so a compiler can warn when a new enumerator lacks its case. One returns an owned
 * string with the type's prefix, the other a view of a literal, valid for the life of the program.
 */
#include "imessage/typed_stream/typed_stream_event.h"

namespace lumra::imessage {

std::string toString(ObjectReferenceType type) {
  switch (type) {
    case ObjectReferenceType::cString:
      return "ObjectReferenceType.cString";
    case ObjectReferenceType::classRef:
      return "ObjectReferenceType.classRef";
    case ObjectReferenceType::object:
      return "ObjectReferenceType.object";
  }
  // Reached only for a value outside the enumeration, which gives an empty text.
  return {};
}

std::string_view typeName(const TypedStreamEvent& event) {
  using enum TypedStreamEventKind;
  switch (event.kind) {
    case beginTypedValues:
      return "BeginTypedValues";
    case endTypedValues:
      return "EndTypedValues";
    case integer:
      return "Integer";
    case real:
      return "Real";
    case byteString:
      return "ByteString";
    case null:
      return "Null";
    case cString:
      return "CString";
    case atom:
      return "Atom";
    case selector:
      return "Selector";
    case byteArray:
      return "ByteArray";
    case beginArray:
      return "BeginArray";
    case endArray:
      return "EndArray";
    case beginStruct:
      return "BeginStruct";
    case endStruct:
      return "EndStruct";
    case beginObject:
      return "BeginObject";
    case endObject:
      return "EndObject";
    case singleClass:
      return "SingleClass";
    case objectReference:
      return "ObjectReference";
  }
  return {};
}

}  // namespace lumra::imessage
