#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "imessage/typed_stream/archived_value.h"

namespace lumra::imessage {

class Unarchiver;

// An object of a class with a registered reader. Each reader first checks the archived class's
// version against kClassVersion, then reads the object's body through the unarchiver.
class KnownArchivedObject : public ArchivedObject {};

using ArchivedClassReader = std::shared_ptr<const KnownArchivedObject> (*)(Unarchiver&,
                                                                           const CClass&);
struct ArchivedClassEntry {
  ArchivedClassReader read;
  // The class at the version its reader takes: immutable, so every body naming it shares it.
  std::shared_ptr<const CClass> archivedClass;
};

// Looked up once per decoded class, by the class name's view. A handful of entries: a scan that
// compares lengths first costs less than hashing the name.
class ArchivedClassesByName {
 public:
  // Replaces the entry of the same class name.
  void add(ArchivedClassEntry entry);
  // Null for a class without a reader.
  const ArchivedClassEntry* find(std::string_view name) const;

 private:
  std::vector<ArchivedClassEntry> _entries;
};

void registerFoundationClasses(ArchivedClassesByName& registry);

// The readers of the Foundation classes; built once, never changed afterwards, so that the
// query workers may decode on their own threads.
const ArchivedClassesByName& archivedClassesByName();

class NSObject : public ArchivedKindOf<KnownArchivedObject, ArchivedKind::nsObject> {
 public:
  static constexpr std::int64_t kClassVersion = 0;
  std::string typeName() const override { return "NSObject"; }
  void decode(Unarchiver&) {}
};

class NSString : public ArchivedKindOf<NSObject, ArchivedKind::nsString> {
 public:
  static constexpr std::int64_t kClassVersion = 1;
  std::string typeName() const override { return "NSString"; }
  void decode(Unarchiver& unarchiver);

  // The archived bytes, one character per byte (UTF-8 for message texts, not decoded here).
  SharedBytes string;
  // Its length in UTF-16 code units, which attribute runs count in.
  std::int64_t length = 0;
};

class NSMutableString : public ArchivedKindOf<NSString, ArchivedKind::nsMutableString> {
 public:
  std::string typeName() const override { return "NSMutableString"; }
};

class NSAttributedString : public ArchivedKindOf<NSObject, ArchivedKind::nsAttributedString> {
 public:
  std::string typeName() const override { return "NSAttributedString"; }
  // The string group, then the attribute runs; only the string is kept.
  void decode(Unarchiver& unarchiver);

  // As NSString::string, shared with the string object it was read from.
  SharedBytes string;
};

class NSMutableAttributedString
    : public ArchivedKindOf<NSAttributedString, ArchivedKind::nsMutableAttributedString> {
 public:
  std::string typeName() const override { return "NSMutableAttributedString"; }
};

class NSData : public ArchivedKindOf<NSObject, ArchivedKind::nsData> {
 public:
  std::string typeName() const override { return "NSData"; }
  void decode(Unarchiver& unarchiver);

  std::string data;
};

class NSMutableData : public ArchivedKindOf<NSData, ArchivedKind::nsMutableData> {
 public:
  std::string typeName() const override { return "NSMutableData"; }
};

class NSDate : public ArchivedKindOf<NSObject, ArchivedKind::nsDate> {
 public:
  std::string typeName() const override { return "NSDate"; }
  void decode(Unarchiver& unarchiver);
};

class NSValue : public ArchivedKindOf<NSObject, ArchivedKind::nsValue> {
 public:
  std::string typeName() const override { return "NSValue"; }
  // The value's type encoding ("*"), then one value of that encoding.
  void decode(Unarchiver& unarchiver);

  Value value;
};

class NSNumber : public ArchivedKindOf<NSValue, ArchivedKind::nsNumber> {
 public:
  std::string typeName() const override { return "NSNumber"; }
};

// Arrays and sets read their elements only to stay in step with the stream.
class NSArray : public ArchivedKindOf<NSObject, ArchivedKind::nsArray> {
 public:
  std::string typeName() const override { return "NSArray"; }
  void decode(Unarchiver& unarchiver);
};

class NSMutableArray : public ArchivedKindOf<NSArray, ArchivedKind::nsMutableArray> {
 public:
  std::string typeName() const override { return "NSMutableArray"; }
};

class NSSet : public ArchivedKindOf<NSObject, ArchivedKind::nsSet> {
 public:
  std::string typeName() const override { return "NSSet"; }
  void decode(Unarchiver& unarchiver);
};

class NSMutableSet : public ArchivedKindOf<NSSet, ArchivedKind::nsMutableSet> {
 public:
  std::string typeName() const override { return "NSMutableSet"; }
};

class NSDictionary : public ArchivedKindOf<NSObject, ArchivedKind::nsDictionary> {
 public:
  std::string typeName() const override { return "NSDictionary"; }
  void decode(Unarchiver& unarchiver);

  // Decoded key objects to decoded value objects, in stream order.
  Value::Map contents;
};

class NSMutableDictionary : public ArchivedKindOf<NSDictionary, ArchivedKind::nsMutableDictionary> {
 public:
  std::string typeName() const override { return "NSMutableDictionary"; }
};

}  // namespace lumra::imessage
