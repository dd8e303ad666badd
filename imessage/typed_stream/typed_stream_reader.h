#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imessage/typed_stream/typed_stream_event.h"

namespace lumra::imessage {

// Turns a typedstream archive into a flat sequence of events, one per moveNext(). The header is
// read by the constructor (which raises its errors); everything after it only when pulled.
// Reads never go past the data: a short stream raises core::RangeError (except a "+" string
// value, which keeps the bytes that remain), a malformed one InvalidTypedStreamError, including
// nesting deeper than kMaxNestingDepth.
class TypedStreamReader {
 public:
  // Open arrays, structs, objects, class chains and typed-value groups at one time.
  static constexpr std::size_t kMaxNestingDepth = 64;
  // Values of no bytes ("!", structs) under a shared encoding let a few bytes stand for many
  // values. The values read may number this many per byte of data, and their encoding
  // characters add up to this many per byte (each plus a small allowance); past either the
  // stream is refused. Real bodies hold under one value for two bytes; each value decoded
  // costs some 70 bytes of heap.
  static constexpr std::size_t kMaxValuesPerByte = 2;
  static constexpr std::size_t kValuesAllowance = 4096;
  static constexpr std::size_t kMaxEncodingBytesPerByte = 32;
  static constexpr std::size_t kEncodingBytesAllowance = 64 * 1024;

  // The reader's own lists live in `scratch`, which must outlive it.
  explicit TypedStreamReader(std::string data,
                             std::pmr::memory_resource* scratch = std::pmr::get_default_resource());
  TypedStreamReader(const TypedStreamReader&) = delete;
  TypedStreamReader& operator=(const TypedStreamReader&) = delete;

  enum class Step { event, end, badGroupStart };

  // Produces the next event into current(); false once the data ends where a top-level group
  // would begin. After an error the sequence is over.
  bool moveNext();
  // Like moveNext, but bytes that cannot begin a top-level group end the sequence with
  // badGroupStart (and groupStartError()) instead of raising: real bodies end in stray
  // end-of-object tags, and that end is too common to pay for an exception. With
  // `closeObjectsAtEnd`, data that ends where an object's body goes on ends that object: bodies
  // are found cut right after their last value.
  Step step(bool closeObjectsAtEnd = false) {
    if (_finished) return Step::end;
    // An error raised on the way leaves the sequence finished, without an event.
    _finished = true;
    _hasEvent = false;
    _hasEvent = nextEvent(closeObjectsAtEnd, _event);
    if (_hasEvent) {
      _finished = false;
      return Step::event;
    }
    return _groupStartError.empty() ? Step::end : Step::badGroupStart;
  }
  const std::string& groupStartError() const { return _groupStartError; }
  // Whether the next event ends the object whose body is being read (its end tag is next, or
  // the data ends there).
  bool atObjectEnd() const;

  // The event of the last successful moveNext/step; null before the first and after the last.
  const TypedStreamEvent* current() const { return _hasEvent ? &_event : nullptr; }
  std::int64_t streamerVersion() const { return _streamerVersion; }
  std::string_view byteOrder() const;  // "BE" or "LE"
  std::int64_t systemVersion() const { return _systemVersion; }

 private:
  // Head bytes above this one are plain one-byte integers.
  static constexpr std::int8_t kLastReservedTag = -111;
  enum class ByteOrder { unknown, bigEndian, littleEndian };
  enum class FrameKind { group, array, structure, objectClass, objectBody, classChain };

  // Plain data, so that entering and leaving a level copies a few words.
  struct Frame {
    FrameKind kind;
    // group: its encodings; structure: its fields (in _structFields)
    std::span<const std::string_view> encodings{};
    std::size_t next = 0;
    std::string_view elementEncoding{};  // array
    std::int64_t remaining = 0;          // array
  };

  void readHeader();
  // Writes the next event into `out`; false when there is none.
  bool nextEvent(bool closeObjectsAtEnd, TypedStreamEvent& out);
  // Why `head` (not a new encoding's tag) cannot begin a top-level group; empty when it may.
  std::string groupStartProblem(std::int8_t head) const;
  TypedStreamEvent beginGroup(std::int8_t head);
  TypedStreamEvent readValue(std::string_view encoding);
  TypedStreamEvent readArray(std::string_view encoding);
  TypedStreamEvent readClass();
  TypedStreamEvent readObject();
  TypedStreamEvent readCString();
  // Made in place: a frame built on the stack and copied in stalls on its partly written words.
  Frame& pushFrame(FrameKind kind) {
    if (_frames.size() >= kMaxNestingDepth) throwTooDeep();
    return _frames.emplace_back(kind);
  }
  [[noreturn]] static void throwTooDeep();

  std::string_view readExact(std::int64_t count);
  // Every item starts with one: kept inline.
  std::int8_t readHead() {
    if (_position == _data.size()) throwOutOfBounds();
    return static_cast<std::int8_t>(_data[_position++]);
  }
  [[noreturn]] static void throwOutOfBounds();
  std::uint64_t readOrdered(std::size_t size);
  std::int64_t readInteger(bool isSigned);
  // Most integers are their head byte: that case is kept inline.
  std::int64_t readInteger(bool isSigned, std::int8_t head) {
    if (head > kLastReservedTag) return isSigned ? head : static_cast<std::uint8_t>(head);
    return readLongInteger(isSigned, head);
  }
  std::int64_t readLongInteger(bool isSigned, std::int8_t head);
  double readReal(bool isDouble);
  // A "+" value: an unshared string, cut to the bytes that remain.
  std::optional<std::string_view> readStringValue();
  // kNoSharedString for nil or a reference outside the table: a plain index, as an optional one
  // stalls its caller on reading back its flag.
  static constexpr std::size_t kNoSharedString = std::numeric_limits<std::size_t>::max();
  std::size_t readSharedStringIndex(std::int8_t head);
  // Reads a new shared string after its tag; returns its index. Out of line, so that the usual
  // reference stays a short path.
  [[gnu::noinline]] std::size_t addSharedString();
  // An event of `kind` carrying a shared string's bytes and number (no bytes for nil).
  TypedStreamEvent sharedStringEvent(TypedStreamEventKind kind,
                                     std::size_t sharedStringIndex) const;
  std::span<const std::string_view> encodingsOf(std::size_t sharedStringIndex);

  const std::string _data;
  std::size_t _position = 0;
  struct SharedString {
    std::string_view bytes;
    // Its single encodings, once it has begun a group; never views the entry itself, which
    // moves as the list grows.
    std::optional<std::span<const std::string_view>> encodings{};
  };
  std::pmr::vector<SharedString> _sharedStrings;
  // The split encodings of groups other than one character; they keep their place when this
  // list grows.
  std::pmr::vector<std::pmr::vector<std::string_view>> _splitEncodings;
  std::int64_t _streamerVersion = 0;
  ByteOrder _byteOrder = ByteOrder::unknown;
  std::int64_t _systemVersion = 0;
  std::size_t _valueBudget;
  std::size_t _encodingBudget;
  std::pmr::vector<Frame> _frames;
  // The field encodings of the structures being read, innermost last.
  std::vector<std::vector<std::string_view>> _structFields;
  TypedStreamEvent _event;
  bool _hasEvent = false;
  std::string _groupStartError;
  bool _finished = false;
};

}  // namespace lumra::imessage
