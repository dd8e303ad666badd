#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imessage/typed_stream/archived_value.h"
#include "imessage/typed_stream/typed_stream_event.h"
#include "imessage/typed_stream/typed_stream_reader.h"

namespace lumra::imessage {

class BPlistReader;
struct ArchivedClassEntry;

// What becomes of data-valued attributes of attributed strings: decoded as archives of their
// own, kept raw when that fails (all); decoded when possible (decodable); left alone (none).
enum class BinaryDecoding { all, decodable, none };

// Turns an archived body into objects: pulls the typedstream events, keeps the shared object
// table that references point into, and hands objects of known Foundation classes to their
// readers. Data that is no typedstream is read as a binary property list.
class Unarchiver {
 public:
  // Archives inside attribute values are decoded at most this many levels deep.
  static constexpr int kMaxNestedArchives = 4;
  // The bytes a decoding copies out of the body (strings, data, encodings) may add up to this
  // many times its size, plus an allowance; past that the body is refused. Each is copied
  // once, however often it is referred to, so real bodies stay near one.
  static constexpr std::size_t kMaxProducedBytesPerByte = 4;
  static constexpr std::size_t kProducedBytesAllowance = 64 * 1024;

  // Raises the header's range or state error when the data is too short for a typedstream.
  static Unarchiver open(std::string data, BinaryDecoding mode = BinaryDecoding::all);

  // Not movable: the reader lives inside and views its own data.
  Unarchiver(const Unarchiver&) = delete;
  Unarchiver& operator=(const Unarchiver&) = delete;
  ~Unarchiver();

  // The list of decoded top-level groups, or the property list. Never raises for a typedstream:
  // when the decoding fails it returns the object table as it stood (a list of two-element lists:
  // the entry's ObjectReferenceType and its value).
  Value decodeAll();

  // The next group, or the one whose BeginTypedValues event was already pulled (`lookahead`).
  std::shared_ptr<const TypedGroup> decodeTypedValues(const TypedStreamEvent* lookahead = nullptr);
  // The values of the next group, whatever their encodings, without building a TypedGroup:
  // the first ones go into `first`, the others are decoded and dropped. Returns their count.
  std::size_t decodeGroupValues(std::span<Value> first);
  Value::List decodeValuesOfTypes(std::span<const std::string_view> expected);
  Value decodeValueOfType(std::string_view encoding);
  // A length ("i") and that many bytes.
  std::string decodeDataObject();
  // True the first time it is asked of `object`: work done for an object once per body is not
  // done again for each reference to it.
  bool firstVisit(const ArchivedObject& object);

  BinaryDecoding mode() const { return _mode; }
  // Whether the object being read has no more groups.
  bool atObjectEnd() const;
  // decodeAll of an archive found inside this one, opened in the mode `all` one level deeper;
  // nothing when it cannot be decoded. Each distinct archive is decoded once per body, and all
  // nested archives together may hold at most kMaxNestedArchives times the body's bytes.
  std::optional<Value> decodeNested(const std::string& data) const;

 private:
  // The small fields first: the table's first block stays below a kilobyte.
  struct TableEntry {
    ObjectReferenceType type;
    bool decoding = false;  // an object whose body is still being read
    // A class whose name has a reader: that reader, found once when the class was read.
    const ArchivedClassEntry* known = nullptr;
    // Null for a class at its reader's version: that class is the reader's own, and sharing it
    // here would cost a count on every class read.
    Value value;
  };

  // What the archives nested in one body share.
  struct NestedArchives {
    std::map<std::string, std::optional<Value>, std::less<>> decoded;
    std::size_t bytesLeft = 0;
  };

  Unarchiver(std::string data, BinaryDecoding mode, int nesting,
             std::shared_ptr<NestedArchives> nested);

  TypedStreamReader& typedStream(const char* operation) {
    if (!_reader) [[unlikely]]
      throwUnsupported(operation);
    return *_reader;
  }
  [[noreturn]] static void throwUnsupported(const char* operation);
  // The reader's next event, valid until the next pull; null at the end. Inline: every value
  // takes one or more.
  const TypedStreamEvent* pull() {
    auto& reader = typedStream("Operation not supported for bplist data");
    switch (reader.step(true)) {
      case TypedStreamReader::Step::event:
        return reader.current();
      case TypedStreamReader::Step::end:
        return nullptr;
      case TypedStreamReader::Step::badGroupStart:
        break;
    }
    throwBadGroupStart();
  }
  [[noreturn]] void throwBadGroupStart() const;
  // The values of a group already begun, checked against `expected`.
  Value::List decodeValuesOfTypes(std::span<const std::string_view> expected,
                                  std::span<const std::string_view> encodings);
  struct GroupValues {
    // Views into the reader's encodings: valid while the reader lives.
    std::span<const std::string_view> encodings;
    Value::List values;
  };
  // The common single value of a group already begun, without building a group; the value is
  // read before its encoding (`actual`) is compared with the expected one, as for any group.
  Value decodeSingleValue(std::string_view actual, std::string_view encoding);
  // The values of a group already begun, and its end.
  GroupValues readGroup(std::span<const std::string_view> encodings);
  // The BeginTypedValues event of the group that begins next (or `lookahead`); valid until the
  // next pull.
  const TypedStreamEvent& beginGroup(const TypedStreamEvent* lookahead);
  void endGroup();
  Value decodeUntypedValue(std::string_view encoding) { return decodeValue(pull(), encoding); }
  // Counts `size` bytes copied out of the body against the body's allowance.
  void produce(std::size_t size);
  // The bytes of the shared string that `event` was read from, copied once per body.
  SharedBytes sharedBytes(const TypedStreamEvent& event);
  // The encodings of the group that `begin` begins, copied once per shared string.
  std::shared_ptr<const TypedGroup::Encodings> groupEncodings(const TypedStreamEvent& begin);
  // The value that `event` (null at the end) begins.
  Value decodeValue(const TypedStreamEvent* event, std::string_view encoding);
  Value decodeArrayElements(std::int64_t count, std::string_view encoding);
  Value decodeStructFields(std::string_view encoding);
  // The entry `number`, which must lie below `limit` (the table's size unless given) and be of
  // `type`.
  const TableEntry& entryAt(ObjectReferenceType type, std::int64_t number,
                            std::optional<std::size_t> limit = std::nullopt) const;
  static Value valueOf(const TableEntry& entry);
  Value lookUp(ObjectReferenceType type, std::int64_t number) const;
  // The table number of the chain's most derived class.
  std::size_t decodeClassChain(const TypedStreamEvent& first);
  // The table number of an object's class.
  std::size_t decodeObjectClass();
  Value decodeObject();
  Value objectTable() const;

  // The decoding's own lists (the reader's and the object table) start in this buffer, so that
  // a usual body takes no heap for them; declared first, as they live in it.
  alignas(std::max_align_t) std::array<std::byte, 6 * 1024> _scratchBuffer;
  std::pmr::monotonic_buffer_resource _scratch{_scratchBuffer.data(), _scratchBuffer.size()};
  std::optional<TypedStreamReader> _reader;
  std::unique_ptr<BPlistReader> _plist;
  BinaryDecoding _mode;
  int _nesting;
  // Shared with the archives nested in this one; made on the first of them.
  mutable std::shared_ptr<NestedArchives> _nested;
  std::size_t _bodySize;
  std::size_t _producedBytesLeft;
  std::pmr::vector<TableEntry> _table{&_scratch};
  // By shared-string number; empty until first met.
  std::pmr::vector<std::optional<SharedBytes>> _sharedBytes{&_scratch};
  std::pmr::vector<std::shared_ptr<const TypedGroup::Encodings>> _groupEncodings{&_scratch};
  std::pmr::set<const ArchivedObject*> _visited{&_scratch};
};

}  // namespace lumra::imessage
