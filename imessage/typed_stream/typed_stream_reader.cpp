/*
 * Decodes the archive as a pull parser: nextEvent looks at the innermost open frame, reads just
 * enough bytes for one event, and pushes or pops a frame where a nested item begins or ends. The
 * constructor reads the header first, which fixes the byte order that wider numbers need. A head
 * byte is either a small integer or a tag saying what follows. New strings enter a table and are
 * later named by number, so the bytes must be taken strictly in order. Two budgets and a depth
 * limit bound the work a small input can cause.
 */
#include "imessage/typed_stream/typed_stream_reader.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <new>

#include "core/errors.h"
#include "imessage/typed_stream/type_encodings.h"
#include "imessage/typed_stream/typed_stream_errors.h"

namespace lumra::imessage {
namespace {

// Head bytes as signed values, from 0x80 here to 0x86 for kEndOfObjectTag. A plain integer cannot
// use them: an unsigned 130 (0x82) needs the kInt16Tag form, while 200 (0xC8, read as -56) fits in
// one byte.
constexpr std::int8_t kInvalidTag = -128;
constexpr std::int8_t kInt16Tag = -127;
constexpr std::int8_t kInt32Tag = -126;
constexpr std::int8_t kRealTag = -125;
constexpr std::int8_t kNewTag = -124;
constexpr std::int8_t kNilTag = -123;
constexpr std::int8_t kEndOfObjectTag = -122;
// References are stored less this base, so the lowest plain head byte, -110, names entry 0. One
// byte reaches 127 + 110 = 237; later entries need a tagged integer.
constexpr std::int64_t kReferenceBase = 110;
constexpr std::int64_t kSignatureLength = 11;

using EventKind = TypedStreamEventKind;

TypedStreamEvent event(EventKind kind) {
  return TypedStreamEvent{.kind = kind};
}

TypedStreamEvent integerEvent(std::int64_t value) {
  return TypedStreamEvent{.kind = EventKind::integer, .number = value};
}

TypedStreamEvent bytesEvent(EventKind kind, std::optional<std::string_view> bytes) {
  return TypedStreamEvent{.kind = kind, .bytes = bytes};
}

// Each byte as a one-character encoding, so that the usual group of one such encoding has a
// list that stays put.
constexpr std::array<char, 256> kCharacters = [] {
  std::array<char, 256> characters{};
  for (std::size_t i = 0; i < characters.size(); ++i) characters[i] = static_cast<char>(i);
  return characters;
}();
constexpr std::array<std::string_view, 256> kOneCharacterEncodings = [] {
  std::array<std::string_view, 256> encodings{};
  for (std::size_t i = 0; i < encodings.size(); ++i) encodings[i] = {&kCharacters[i], 1};
  return encodings;
}();

TypedStreamEvent referenceEvent(ObjectReferenceType type, std::int64_t number) {
  return TypedStreamEvent{
      .kind = EventKind::objectReference, .number = number + kReferenceBase, .referenceType = type};
}

}  // namespace

// _data is declared before the budgets, so both are sized from the moved-in string. A 100-byte
// archive may yield 2 * 100 + 4096 = 4296 values and spend 32 * 100 + 65536 = 68736 encoding
// characters.
TypedStreamReader::TypedStreamReader(std::string data, std::pmr::memory_resource* scratch)
    : _data(std::move(data)),
      _sharedStrings(scratch),
      _splitEncodings(scratch),
      _valueBudget(kMaxValuesPerByte * _data.size() + kValuesAllowance),
      _encodingBudget(kMaxEncodingBytesPerByte * _data.size() + kEncodingBytesAllowance),
      _frames(scratch) {
  // Frames view only the data, the split encodings and the one-character encodings, never each
  // other or the shared strings: those may move.
  _frames.reserve(16);
  // Most bodies hold fewer shared strings.
  _sharedStrings.reserve(24);
  readHeader();
}

// Version and signature length come before the byte order is known, so they must fit in their head
// bytes: a wider integer there makes readOrdered raise core::StateError. The system version comes
// after it and may be wider.
void TypedStreamReader::readHeader() {
  _streamerVersion = readInteger(false);
  auto signatureLength = readInteger(false);
  if (_streamerVersion == 3) {
    throw InvalidTypedStreamError("Old NeXTSTEP streamer version (" +
                                  std::to_string(_streamerVersion) + ") not supported (yet?)");
  }
  if (_streamerVersion != 4) {
    throw InvalidTypedStreamError("Invalid streamer version: " + std::to_string(_streamerVersion));
  }
  if (signatureLength != kSignatureLength) {
    throw InvalidTypedStreamError("The signature string must be exactly " +
                                  std::to_string(kSignatureLength) + " bytes long, not " +
                                  std::to_string(signatureLength));
  }
  auto signature = readExact(kSignatureLength);
  if (signature == "typedstream") {
    _byteOrder = ByteOrder::bigEndian;
  } else if (signature == "streamtyped") {
    _byteOrder = ByteOrder::littleEndian;
  } else {
    throw InvalidTypedStreamError("Invalid signature: " + std::string(signature));
  }
  _systemVersion = readInteger(false);
}

std::string_view TypedStreamReader::byteOrder() const {
  return _byteOrder == ByteOrder::bigEndian ? "BE" : "LE";
}

bool TypedStreamReader::moveNext() {
  const auto result = step();
  if (result == Step::badGroupStart) throw InvalidTypedStreamError(_groupStartError);
  return result == Step::event;
}

bool TypedStreamReader::atObjectEnd() const {
  if (_finished || _frames.empty() || _frames.back().kind != FrameKind::objectBody) return false;
  // Peeks without moving the position; the size test comes first to keep the index in range. At
  // the end of the data only a step with closeObjectsAtEnd ends the object; a plain one raises.
  return _position == _data.size() || static_cast<std::int8_t>(_data[_position]) == kEndOfObjectTag;
}

// kNewTag lies inside the refused range, so nextEvent tests for it beforehand. The two integer
// tags pass because their number is still unread; beginGroup raises if it names no string.
std::string TypedStreamReader::groupStartProblem(std::int8_t head) const {
  if (head == kNilTag) return "Encountered nil type encoding string";
  if (head == kInvalidTag || (head >= kRealTag && head <= kLastReservedTag)) {
    return "Invalid head tag in this context: " + std::to_string(head) + " (" +
           std::to_string(static_cast<std::uint8_t>(head)) + ")";
  }
  // A one-byte reference must name a shared string already read.
  if (head != kInt16Tag && head != kInt32Tag &&
      (head + kReferenceBase < 0 ||
       static_cast<std::uint64_t>(head + kReferenceBase) >= _sharedStrings.size())) {
    return "Encountered nil type encoding string";
  }
  return {};
}

bool TypedStreamReader::nextEvent(bool closeObjectsAtEnd, TypedStreamEvent& out) {
  // Events are plain data: each is built straight into `out`, not copied there.
  if (_frames.empty()) {
    if (_position == _data.size()) return false;  // the one clean end of a stream
    const auto head = readHead();
    if (head != kNewTag) {
      _groupStartError = groupStartProblem(head);
      if (!_groupStartError.empty()) return false;
    }
    ::new (&out) TypedStreamEvent(beginGroup(head));
    return true;
  }
  // This reference lasts only until a frame is pushed, since the list may then move. Each case
  // therefore updates its frame before calling a reader that may push, and does not touch it
  // afterwards.
  Frame& frame = _frames.back();
  switch (frame.kind) {
    case FrameKind::group:
      if (frame.next < frame.encodings.size()) {
        ::new (&out) TypedStreamEvent(readValue(frame.encodings[frame.next++]));
      } else {
        _frames.pop_back();
        ::new (&out) TypedStreamEvent(event(EventKind::endTypedValues));
      }
      return true;
    case FrameKind::array:
      if (frame.remaining > 0) {
        --frame.remaining;
        ::new (&out) TypedStreamEvent(readValue(frame.elementEncoding));
      } else {
        _frames.pop_back();
        ::new (&out) TypedStreamEvent(event(EventKind::endArray));
      }
      return true;
    case FrameKind::structure:
      if (frame.next < frame.encodings.size()) {
        ::new (&out) TypedStreamEvent(readValue(frame.encodings[frame.next++]));
      } else {
        // The frame goes first because its span views the list dropped next.
        _frames.pop_back();
        _structFields.pop_back();
        ::new (&out) TypedStreamEvent(event(EventKind::endStruct));
      }
      return true;
    case FrameKind::objectClass:
      // Changed before the class is read, because readClass may push a chain frame on top. For
      // class A followed by B and nil, the events are SingleClass A, SingleClass B and Null; then
      // the body begins.
      frame.kind = FrameKind::objectBody;
      ::new (&out) TypedStreamEvent(readClass());
      return true;
    case FrameKind::objectBody: {
      // Without the flag, running out of data here makes readHead raise. A bad group head inside a
      // body also raises, from beginGroup, whereas at the top level it is reported through
      // _groupStartError.
      if (!(closeObjectsAtEnd && _position == _data.size())) {
        auto head = readHead();
        if (head != kEndOfObjectTag) {
          ::new (&out) TypedStreamEvent(beginGroup(head));
          return true;
        }
      }
      _frames.pop_back();
      ::new (&out) TypedStreamEvent(event(EventKind::endObject));
      return true;
    }
    case FrameKind::classChain:
      ::new (&out) TypedStreamEvent(readClass());
      return true;
  }
  return false;
}

void TypedStreamReader::throwTooDeep() {
  throw InvalidTypedStreamError("Typedstream nested deeper than " +
                                std::to_string(kMaxNestingDepth) + " levels");
}

TypedStreamEvent TypedStreamReader::beginGroup(std::int8_t head) {
  auto index = readSharedStringIndex(head);
  if (index == kNoSharedString)
    throw InvalidTypedStreamError("Encountered nil type encoding string");
  auto encodings = encodingsOf(index);
  pushFrame(FrameKind::group).encodings = encodings;
  return TypedStreamEvent{
      .kind = EventKind::beginTypedValues, .encodings = encodings, .sharedString = index};
}

// Splits an encoding when a group first uses it and keeps the list for later groups. An empty
// string has an empty but present list, so its group ends with the next event.
std::span<const std::string_view> TypedStreamReader::encodingsOf(std::size_t sharedStringIndex) {
  auto& shared = _sharedStrings[sharedStringIndex];
  if (!shared.encodings) {
    // An opening bracket alone is an incomplete encoding: the split raises for it.
    const bool oneCharacter = shared.bytes.size() == 1 && shared.bytes != "(" &&
                              shared.bytes != "[" && shared.bytes != "{";
    // The inner lists share the outer list's memory resource, so a move hands over their buffers
    // and spans into them survive its growth.
    shared.encodings =
        oneCharacter ? std::span<const std::string_view>(
                           &kOneCharacterEncodings[static_cast<std::uint8_t>(shared.bytes[0])], 1)
                     : _splitEncodings.emplace_back(splitEncodings(
                           shared.bytes, std::pmr::polymorphic_allocator<std::string_view>(
                                             _splitEncodings.get_allocator())));
  }
  return *shared.encodings;
}

TypedStreamEvent TypedStreamReader::readValue(std::string_view encoding) {
  // The budgets are unsigned, so they are tested before being charged. Array elements are charged
  // one by one: 1000 elements with a 20-character encoding cost 1000 values and 20000 characters,
  // before anything nested in them.
  if (_valueBudget == 0 || encoding.size() > _encodingBudget) {
    throw InvalidTypedStreamError("Typedstream holds more values than its size allows");
  }
  --_valueBudget;
  _encodingBudget -= encoding.size();
  if (encoding.size() == 1) {
    switch (encoding[0]) {
      // These two are stored raw, without a head byte: 0x81 is 129 as 'C' and -127 as 'c', not a
      // tag.
      case 'C':
        return integerEvent(static_cast<std::uint8_t>(readExact(1)[0]));
      case 'c':
        return integerEvent(static_cast<std::int8_t>(readExact(1)[0]));
      case 'S':
      case 'I':
      case 'L':
      case 'Q':
        return integerEvent(readInteger(false));
      case 's':
      case 'i':
      case 'l':
      case 'q':
        return integerEvent(readInteger(true));
      case 'f':
      case 'd':
        return TypedStreamEvent{.kind = EventKind::real, .real = readReal(encoding[0] == 'd')};
      case '*':
        return readCString();
      case '%':
        // A nil here stays an Atom event without bytes, whereas a nil C string or "+" value
        // becomes a Null event.
        return sharedStringEvent(EventKind::atom, readSharedStringIndex(readHead()));
      case ':':
        return sharedStringEvent(EventKind::selector, readSharedStringIndex(readHead()));
      case '+': {
        auto bytes = readStringValue();
        return bytes ? bytesEvent(EventKind::byteString, bytes) : event(EventKind::null);
      }
      case '#':
        return readClass();
      case '@':
        return readObject();
      case '!':
        return event(EventKind::null);
    }
  }
  if (encoding.starts_with('[')) return readArray(encoding);
  if (encoding.starts_with('{')) {
    auto structure = parseStructEncoding(encoding);
    auto& frame = pushFrame(FrameKind::structure);
    // The frame holds only a span, so the fields need an owner. When _structFields grows, its
    // inner lists move but their elements stay in place.
    frame.encodings = _structFields.emplace_back(std::move(structure.fieldTypeEncodings));
    return bytesEvent(EventKind::beginStruct, structure.name);
  }
  throw InvalidTypedStreamError("Don't know how to read a value with type encoding " +
                                std::string(encoding));
}

TypedStreamEvent TypedStreamReader::readArray(std::string_view encoding) {
  auto array = parseArrayEncoding(encoding);
  auto element = array.elementTypeEncoding;
  if (element == "c" || element == "C") {
    return bytesEvent(EventKind::byteArray, readExact(array.length));
  }
  // Refuse counts the remaining bytes cannot hold before producing a single element.
  std::int64_t least = 0;
  // "[1000i]" with 10 bytes left fails here, as it needs at least 1000. An overflowing product
  // fails too, and a negative one turns huge in the unsigned comparison.
  if (__builtin_mul_overflow(array.length, leastValueSize(element), &least) ||
      static_cast<std::uint64_t>(least) > _data.size() - _position) {
    throwOutOfBounds();
  }
  auto& frame = pushFrame(FrameKind::array);
  frame.elementEncoding = element;
  frame.remaining = array.length;
  return TypedStreamEvent{.kind = EventKind::beginArray, .number = array.length};
}

// Serves a '#' value, an object's class and the further links of a chain. The first new class
// pushes one classChain frame that later links reuse; a nil or a reference ends the chain and pops
// it.
TypedStreamEvent TypedStreamReader::readClass() {
  auto head = readHead();
  bool inChain = !_frames.empty() && _frames.back().kind == FrameKind::classChain;
  if (head == kNewTag) {
    auto name = readSharedStringIndex(readHead());
    if (name == kNoSharedString) throw InvalidTypedStreamError("Class name cannot be nil");
    auto event = sharedStringEvent(EventKind::singleClass, name);
    event.number = readInteger(true);
    if (!inChain) pushFrame(FrameKind::classChain);
    return event;
  }
  if (inChain) _frames.pop_back();
  if (head == kNilTag) return event(EventKind::null);
  return referenceEvent(ObjectReferenceType::classRef, readInteger(true, head));
}

TypedStreamEvent TypedStreamReader::readObject() {
  auto head = readHead();
  if (head == kNilTag) return event(EventKind::null);
  if (head != kNewTag) return referenceEvent(ObjectReferenceType::object, readInteger(true, head));
  pushFrame(FrameKind::objectClass);
  return event(EventKind::beginObject);
}

// A new C string carries two tags, its own and that of the shared string holding its text: 84 84
// 02 68 69 reads as "hi".
TypedStreamEvent TypedStreamReader::readCString() {
  auto head = readHead();
  if (head == kNilTag) return event(EventKind::null);
  if (head != kNewTag) return referenceEvent(ObjectReferenceType::cString, readInteger(true, head));
  auto contents = readSharedStringIndex(readHead());
  if (contents == kNoSharedString) throw InvalidTypedStreamError("Literal C string cannot be nil");
  return sharedStringEvent(EventKind::cString, contents);
}

std::string_view TypedStreamReader::readExact(std::int64_t count) {
  // Comparing with the bytes that remain avoids adding count to the position, which could
  // overflow. The position never passes the size, so the subtraction cannot wrap.
  if (count < 0 || static_cast<std::uint64_t>(count) > _data.size() - _position) throwOutOfBounds();
  auto bytes = std::string_view(_data).substr(_position, static_cast<std::size_t>(count));
  _position += bytes.size();
  return bytes;
}

void TypedStreamReader::throwOutOfBounds() {
  throw core::RangeError(kOutOfBoundsMessage);
}

std::uint64_t TypedStreamReader::readOrdered(std::size_t size) {
  if (_byteOrder == ByteOrder::unknown) {
    throw core::StateError("Byte order is not known before the signature");
  }
  auto bytes = readExact(static_cast<std::int64_t>(size));
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    // Takes the most significant byte first in either order: 12 34 big-endian and 34 12
    // little-endian both give 0x1234.
    auto index = _byteOrder == ByteOrder::bigEndian ? i : size - 1 - i;
    value = (value << 8) | static_cast<std::uint8_t>(bytes[index]);
  }
  return value;
}

std::int64_t TypedStreamReader::readInteger(bool isSigned) {
  return readInteger(isSigned, readHead());
}

// Handles the heads the inline overload leaves over. Nil, new and real tags are refused, so
// callers that accept them test first. After kInt16Tag, FF FF gives -1 signed and 65535 unsigned.
std::int64_t TypedStreamReader::readLongInteger(bool isSigned, std::int8_t head) {
  if (head == kInvalidTag || (head >= kRealTag && head <= kLastReservedTag)) {
    throw InvalidTypedStreamError("Invalid head tag in this context: " + std::to_string(head) +
                                  " (" + std::to_string(static_cast<std::uint8_t>(head)) + ")");
  }
  if (head == kInt16Tag) {
    auto value = static_cast<std::uint16_t>(readOrdered(2));
    return isSigned ? std::int64_t{static_cast<std::int16_t>(value)} : std::int64_t{value};
  }
  if (head == kInt32Tag) {
    auto value = static_cast<std::uint32_t>(readOrdered(4));
    return isSigned ? std::int64_t{static_cast<std::int32_t>(value)} : std::int64_t{value};
  }
  return isSigned ? std::int64_t{head} : std::int64_t{static_cast<std::uint8_t>(head)};
}

double TypedStreamReader::readReal(bool isDouble) {
  auto head = readHead();
  // A real may be stored as an integer: head 05 alone is 5.0. The real tag is tested first because
  // readInteger refuses it.
  if (head != kRealTag) return static_cast<double>(readInteger(true, head));
  if (isDouble) return std::bit_cast<double>(readOrdered(8));
  return std::bit_cast<float>(static_cast<std::uint32_t>(readOrdered(4)));
}

std::optional<std::string_view> TypedStreamReader::readStringValue() {
  auto head = readHead();
  if (head == kNilTag) return std::nullopt;
  // Bodies are found whose text claims more bytes than the archive holds; the text that is
  // there is still the message's.
  auto length = readInteger(false, head);
  // With 50 bytes claimed and 20 left, the value is those 20. The length is read unsigned, so it
  // is never negative.
  return readExact(
      std::min<std::int64_t>(length, static_cast<std::int64_t>(_data.size() - _position)));
}

std::size_t TypedStreamReader::readSharedStringIndex(std::int8_t head) {
  if (head == kNilTag) return kNoSharedString;
  if (head == kNewTag) return addSharedString();
  // Read as signed so that 0x92 is -110 and names entry 0. Entry 300 is stored as 190, in
  // little-endian form 81 BE 00.
  auto index = readInteger(true, head) + kReferenceBase;
  if (index < 0 || static_cast<std::uint64_t>(index) >= _sharedStrings.size()) {
    return kNoSharedString;
  }
  return static_cast<std::size_t>(index);
}

std::size_t TypedStreamReader::addSharedString() {
  // Its contents are an unshared string, never nil; the entry is made in place, as frames are.
  auto head = readHead();
  if (head == kNilTag) {
    throw InvalidTypedStreamError("Literal shared string cannot contain a nil unshared string");
  }
  // The contents are read before the entry is added, so a short read raises and leaves the table
  // unchanged. Equal texts read twice get two entries; merging them would shift the numbers later
  // references use.
  _sharedStrings.emplace_back(readExact(readInteger(false, head)));
  return _sharedStrings.size() - 1;
}

TypedStreamEvent TypedStreamReader::sharedStringEvent(EventKind kind,
                                                      std::size_t sharedStringIndex) const {
  // Without bytes, sharedString stays 0, which is also the first string's number, so users of the
  // event must look at bytes first.
  if (sharedStringIndex == kNoSharedString) return event(kind);
  return TypedStreamEvent{.kind = kind,
                          .bytes = _sharedStrings[sharedStringIndex].bytes,
                          .sharedString = sharedStringIndex};
}

}  // namespace lumra::imessage
