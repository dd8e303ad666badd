#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "imessage/typed_stream/typed_stream_event.h"

namespace lumra::imessage {

class ArchivedObject;

// The decoded classes, so that Value::as<T>() needs no dynamic_cast.
enum class ArchivedKind {
  cClass,
  cArray,
  genericStruct,
  typedGroup,
  genericArchivedObject,
  nsObject,
  nsString,
  nsMutableString,
  nsAttributedString,
  nsMutableAttributedString,
  nsData,
  nsMutableData,
  nsDate,
  nsValue,
  nsNumber,
  nsArray,
  nsMutableArray,
  nsSet,
  nsMutableSet,
  nsDictionary,
  nsMutableDictionary,
};

// Immutable bytes, shared by every value that holds them: a value that refers to bytes met
// earlier costs a pointer, whatever their size.
class SharedBytes {
 public:
  SharedBytes() = default;
  explicit SharedBytes(std::string bytes)
      : _bytes(std::make_shared<const std::string>(std::move(bytes))) {}

  const std::string& str() const { return _bytes ? *_bytes : empty(); }
  friend bool operator==(const SharedBytes& a, const SharedBytes& b) { return a.str() == b.str(); }
  friend bool operator==(const SharedBytes& a, std::string_view b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const SharedBytes& bytes) {
    return out << bytes.str();
  }

 private:
  static const std::string& empty();

  std::shared_ptr<const std::string> _bytes;
};

// Raw bytes (an unshared string, a C string, an atom, property-list data).
struct Bytes {
  SharedBytes value;
  bool operator==(const Bytes&) const = default;
};

// Text (a type encoding, a property-list string or key).
struct Text {
  std::string value;
  bool operator==(const Text&) const = default;
};

// A property-list date.
struct Date {
  std::chrono::sys_time<std::chrono::microseconds> value;
  bool operator==(const Date&) const = default;
};

// Any value an archive decodes to: what the typed values, the object table and property lists
// hold. Bytes, lists, maps and objects are shared, so references into the object table copy
// nothing.
class Value {
 public:
  using List = std::vector<Value>;
  // In order of appearance; keys may be objects, so equal-looking keys stay apart.
  using Map = std::vector<std::pair<Value, Value>>;

  Value() = default;
  static Value boolean(bool value) { return Value(value); }
  static Value integer(std::int64_t value) { return Value(value); }
  static Value real(double value) { return Value(value); }
  static Value bytes(SharedBytes value) { return Value(Bytes{std::move(value)}); }
  static Value text(std::string value) { return Value(Text{std::move(value)}); }
  static Value date(Date value) { return Value(value); }
  static Value referenceType(ObjectReferenceType value) { return Value(value); }
  static Value list(List value) { return Value(std::make_shared<const List>(std::move(value))); }
  static Value map(Map value) { return Value(std::make_shared<const Map>(std::move(value))); }
  static Value object(std::shared_ptr<const ArchivedObject> value) {
    return value ? Value(std::move(value)) : Value();
  }

  bool isNull() const { return std::holds_alternative<std::monostate>(_value); }
  const bool* asBoolean() const { return std::get_if<bool>(&_value); }
  const std::int64_t* asInteger() const { return std::get_if<std::int64_t>(&_value); }
  const double* asReal() const { return std::get_if<double>(&_value); }
  const Bytes* asBytes() const { return std::get_if<Bytes>(&_value); }
  const Text* asText() const { return std::get_if<Text>(&_value); }
  const Date* asDate() const { return std::get_if<Date>(&_value); }
  const ObjectReferenceType* asReferenceType() const {
    return std::get_if<ObjectReferenceType>(&_value);
  }
  const List* asList() const;
  const Map* asMap() const;
  const std::shared_ptr<const ArchivedObject>* asObjectPointer() const {
    return std::get_if<std::shared_ptr<const ArchivedObject>>(&_value);
  }
  // The object as T (or a subclass of it); null for anything else.
  template <typename T>
  const T* as() const;
  template <typename T>
  std::shared_ptr<const T> share() const;

  // A number as an integer (reals truncated); null for anything else, reals out of range too.
  std::optional<std::int64_t> number() const;

  // "Null", "Integer", ..., or the object's class ("NSString", "CClass", "TypedValue").
  std::string typeName() const;
  // The printed form of the value, for error messages.
  std::string toString() const;

 private:
  using Variant = std::variant<std::monostate, bool, std::int64_t, double, Bytes, Text, Date,
                               ObjectReferenceType, std::shared_ptr<const List>,
                               std::shared_ptr<const Map>, std::shared_ptr<const ArchivedObject>>;
  template <typename T>
  explicit Value(T value) : _value(std::move(value)) {}

  Variant _value;
};

// Every decoded object: classes, arrays, structs, groups and the archived objects themselves.
class ArchivedObject {
 public:
  virtual ~ArchivedObject() = default;
  virtual std::string typeName() const = 0;
  // Whether the object is of that kind or derives from it.
  virtual bool is(ArchivedKind) const { return false; }
};

// Base of each decoded class: Base, plus the class's own kind.
template <typename Base, ArchivedKind Kind>
class ArchivedKindOf : public Base {
 public:
  static constexpr ArchivedKind kKind = Kind;
  bool is(ArchivedKind kind) const override { return kind == Kind || Base::is(kind); }
};

template <typename T>
const T* Value::as() const {
  auto object = asObjectPointer();
  return object && (*object)->is(T::kKind) ? static_cast<const T*>(object->get()) : nullptr;
}

template <typename T>
std::shared_ptr<const T> Value::share() const {
  auto object = asObjectPointer();
  return object && (*object)->is(T::kKind) ? std::static_pointer_cast<const T>(*object) : nullptr;
}

// A class as archived; it keeps no link to its superclass.
class CClass : public ArchivedKindOf<ArchivedObject, ArchivedKind::cClass> {
 public:
  CClass(SharedBytes name, std::int64_t version) : name(std::move(name)), version(version) {}
  std::string typeName() const override { return "CClass"; }

  const SharedBytes name;
  const std::int64_t version;
};

// A decoded C array (byte arrays hold one integer per byte).
class CArray : public ArchivedKindOf<ArchivedObject, ArchivedKind::cArray> {
 public:
  explicit CArray(Value::List elements) : elements(std::move(elements)) {}
  std::string typeName() const override { return "CArray"; }

  const Value::List elements;
};

// Every struct value decodes to this; its fields are read and dropped.
class GenericStruct : public ArchivedKindOf<ArchivedObject, ArchivedKind::genericStruct> {
 public:
  std::string typeName() const override { return "GenericStruct"; }
};

// One typed-value group: its single encodings and their values, in order. A group of exactly
// one encoding is a TypedValue.
class TypedGroup : public ArchivedKindOf<ArchivedObject, ArchivedKind::typedGroup> {
 public:
  using Encodings = std::vector<std::string>;
  // The encodings are shared by the groups of one shared encoding string.
  TypedGroup(std::shared_ptr<const Encodings> encodings, Value::List values)
      : encodings(std::move(encodings)), values(std::move(values)) {}
  std::string typeName() const override {
    return encodings->size() == 1 ? "TypedValue" : "TypedGroup";
  }

  const std::shared_ptr<const Encodings> encodings;
  const Value::List values;
};

// An object of a class without a reader: its class and the groups of its body.
class GenericArchivedObject
    : public ArchivedKindOf<ArchivedObject, ArchivedKind::genericArchivedObject> {
 public:
  explicit GenericArchivedObject(std::shared_ptr<const CClass> archivedClass)
      : archivedClass(std::move(archivedClass)) {}
  std::string typeName() const override { return "GenericArchivedObject"; }

  const std::shared_ptr<const CClass> archivedClass;
  std::vector<std::shared_ptr<const TypedGroup>> contents;
};

}  // namespace lumra::imessage
