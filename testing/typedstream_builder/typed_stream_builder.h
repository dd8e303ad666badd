#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace lumra::testing {

// One class of an object's class chain, most derived first.
struct ArchivedClassSpec {
  std::string name;
  std::int64_t version = 0;
};

// A run of an attributed string: the attribute dictionary's number and the run's length.
struct AttributeRun {
  std::int64_t dictionary = 0;
  std::int64_t length = 0;
};

// Writes typedstream bytes the way the archiver does: shared strings and classes are written
// once and referred to afterwards, and object numbers follow the reader's object table.
//
//   TypedStreamBuilder().group("@").nsString("Hi").bytes()
//
// Value writers (integer, nsString, ...) write one value; `group` starts a typed-value group
// whose values follow. Foundation helpers write a whole "@" group holding the object.
class TypedStreamBuilder {
 public:
  enum class ByteOrder { bigEndian, littleEndian };
  using Writer = std::function<void(TypedStreamBuilder&)>;

  // Starts with the header: streamer version 4, the signature of `order`, system version 1000.
  explicit TypedStreamBuilder(ByteOrder order = ByteOrder::littleEndian);
  // Starts empty, for header cases.
  static TypedStreamBuilder withoutHeader(ByteOrder order = ByteOrder::littleEndian);

  TypedStreamBuilder& raw(std::initializer_list<int> bytes);
  TypedStreamBuilder& raw(std::string_view bytes);
  // The shortest form: one byte for -110..127, else 0x81 and 2 bytes, else 0x82 and 4 bytes.
  TypedStreamBuilder& integer(std::int64_t value);
  TypedStreamBuilder& real(double value, bool isDouble = true);
  TypedStreamBuilder& nil();
  TypedStreamBuilder& unsharedString(std::string_view bytes);
  // New the first time, a reference to the shared-string table afterwards.
  TypedStreamBuilder& sharedString(std::string_view text);
  // A literal C string (takes an object-table entry).
  TypedStreamBuilder& cString(std::string_view text);

  TypedStreamBuilder& group(std::string_view encoding);
  // BeginObject and the class chain (classes already written are referred to).
  TypedStreamBuilder& beginObject(const std::vector<ArchivedClassSpec>& chain);
  TypedStreamBuilder& endObject();
  TypedStreamBuilder& objectReference(std::int64_t number);

  // "@" groups holding Foundation objects.
  TypedStreamBuilder& nsString(std::string_view text, bool isMutable = false);
  TypedStreamBuilder& nsNumber(std::int64_t value);
  TypedStreamBuilder& nsData(std::string_view bytes);
  // Keys and values each write their own "@" group.
  TypedStreamBuilder& nsDictionary(const std::vector<std::pair<Writer, Writer>>& entries);
  // The dictionary writer is called for the first run of each dictionary number; by default it
  // writes {"__kIMMessagePartAttributeName": number}.
  TypedStreamBuilder& attributedString(
      std::string_view text, const std::vector<AttributeRun>& runs, bool isMutable = true,
      std::function<void(TypedStreamBuilder&, std::int64_t)> writeDictionary = nullptr);

  // The number the next object-table entry will get.
  std::int64_t nextObjectNumber() const { return _objectCount; }
  const std::string& bytes() const { return _bytes; }

 private:
  struct NoHeader {};
  TypedStreamBuilder(NoHeader, ByteOrder order) : _order(order) {}
  void writeOrdered(std::uint64_t value, std::size_t size);

  ByteOrder _order;
  std::string _bytes;
  std::map<std::string, std::int64_t, std::less<>> _sharedStrings;
  std::map<std::string, std::int64_t, std::less<>> _classes;
  std::int64_t _objectCount = 0;
};

}  // namespace lumra::testing
