/*
 * Decodes a body in one forward pass over the reader's events: a value starts with a pulled event,
 * and decodeValue recurses through arrays, structs, class chains and objects up to their end
 * events. C strings, classes and objects join one table in the order they are met. Later
 * references are indexes into that table, so the order of appends must stay the stream's own.
 * Readers of known classes call back into the group methods and so share the event position, the
 * table and the byte allowance. Decoding errors travel up as exceptions until decodeAll answers
 * with the table instead. A property list skips this machinery and is read by its own reader.
 */
#include "imessage/typed_stream/unarchiver.h"

#include <algorithm>
#include <stdexcept>

#include "core/errors.h"
#include "imessage/typed_stream/bplist_reader.h"
#include "imessage/typed_stream/foundation_objects.h"
#include "imessage/typed_stream/type_encodings.h"
#include "imessage/typed_stream/typed_stream_errors.h"
#include "imessage/typed_stream/typed_stream_reader.h"

namespace lumra::imessage {
namespace {

using EventKind = TypedStreamEventKind;

std::string printList(const auto& items) {
  std::string printed = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) printed += ", ";
    printed += items[i];
  }
  return printed + "]";
}

// Whether the data may hold an archive: a property list, or a typedstream header's first
// integer (the streamer version, plain or in a long form). Anything else fails without trying.
bool mayBeArchive(std::string_view data) {
  if (data.starts_with("bplist")) return true;
  if (data.empty()) return false;
  // The cast matters where char is signed: 0x81 would otherwise compare as -127 and the long forms
  // would not match.
  auto first = static_cast<std::uint8_t>(data.front());
  return first == 0x04 || first == 0x81 || first == 0x82;
}

}  // namespace

// The class can be neither copied nor moved; returning the freshly constructed object directly
// builds it in the caller's place.
Unarchiver Unarchiver::open(std::string data, BinaryDecoding mode) {
  return Unarchiver(std::move(data), mode, 0, nullptr);
}

// Both size fields are computed before the body moves `data` away. A body of 1000 bytes may
// produce 4 * 1000 + 65536 = 69536 bytes.
Unarchiver::Unarchiver(std::string data, BinaryDecoding mode, int nesting,
                       std::shared_ptr<NestedArchives> nested)
    : _mode(mode),
      _nesting(nesting),
      _nested(std::move(nested)),
      _bodySize(data.size()),
      _producedBytesLeft(kMaxProducedBytesPerByte * data.size() + kProducedBytesAllowance) {
  // Room for most bodies' tables, taken from the scratch buffer.
  _table.reserve(32);
  // The usual header needs no fallback: the reader takes the bytes without a copy.
  if (data.starts_with(std::string_view("\x04\x0bstreamtyped", 13)) ||
      data.starts_with(std::string_view("\x04\x0btypedstream", 13))) {
    _reader.emplace(std::move(data), &_scratch);
    return;
  }
  // A property list never reads as a typedstream header: no need to try.
  if (!data.starts_with("bplist")) {
    // The reader gets a copy here, because a refused header leaves `data` to be tried as a
    // property list. Only InvalidTypedStreamError leads there; another exception leaves the
    // constructor.
    try {
      _reader.emplace(data, &_scratch);
      return;
    } catch (const InvalidTypedStreamError&) {
    }
  }
  // Reached with `_reader` empty, so a finished object holds either a typedstream reader or a
  // property list reader, not both. The other methods tell the two cases apart by that.
  _plist = std::make_unique<BPlistReader>(std::move(data));
}

// Defined here because destroying the unique_ptr needs the complete BPlistReader, which the header
// only declares.
Unarchiver::~Unarchiver() = default;

std::optional<Value> Unarchiver::decodeNested(const std::string& data) const {
  // Past the depth limit nothing is decoded or remembered: the same bytes may still decode
  // where they are found less deep.
  if (_nesting >= kMaxNestedArchives || !mayBeArchive(data)) return std::nullopt;
  // Created by the outermost archive that meets a nested one, then handed down, so the budget
  // comes from the outer body's size: 1000 bytes allow 4000 bytes of nested archives in total.
  if (!_nested) {
    _nested = std::make_shared<NestedArchives>();
    _nested->bytesLeft = kMaxNestedArchives * _bodySize;
  }
  auto& nested = *_nested;
  // A remembered failure is found here too and returns nothing without a second attempt.
  if (auto found = nested.decoded.find(data); found != nested.decoded.end()) return found->second;
  std::optional<Value> decoded;
  if (data.size() <= nested.bytesLeft) {
    // Charged before decoding, so archives further inside see the reduced budget, and not given
    // back when decoding fails.
    nested.bytesLeft -= data.size();
    try {
      decoded = Unarchiver(data, BinaryDecoding::all, _nesting + 1, _nested).decodeAll();
    } catch (const std::exception&) {
      // no readable property list
    }
  }
  // Failures are stored as well, including data too large for what is left: the budget only
  // shrinks, so a later attempt could not succeed.
  nested.decoded.emplace(data, decoded);
  return decoded;
}

Value Unarchiver::decodeAll() {
  // Outside the try block: a property list has no object table to fall back on, so its errors
  // reach the caller.
  if (_plist) return _plist->read();
  try {
    Value::List groups;
    while (true) {
      // Steps the reader directly instead of through pull(), which would throw on a bad group
      // start; here that case goes straight to the table.
      switch (_reader->step(true)) {
        case TypedStreamReader::Step::event:
          // The step has already consumed the group's begin event, so it is passed on as the
          // lookahead.
          groups.push_back(Value::object(decodeTypedValues(_reader->current())));
          continue;
        case TypedStreamReader::Step::end:
          return Value::list(std::move(groups));
        case TypedStreamReader::Step::badGroupStart:
          return objectTable();
      }
    }
  } catch (const std::exception&) {
    // Groups decoded before the failure are dropped; their strings, classes and objects are still
    // in the table.
    return objectTable();
  }
}

// Entries cut off by a failure are listed too: an object of a known class shows as null, a generic
// object with the groups read so far.
Value Unarchiver::objectTable() const {
  Value::List entries;
  entries.reserve(_table.size());
  for (const auto& entry : _table) {
    entries.push_back(Value::list({Value::referenceType(entry.type), valueOf(entry)}));
  }
  return Value::list(std::move(entries));
}

bool Unarchiver::atObjectEnd() const {
  return _reader && _reader->atObjectEnd();
}

void Unarchiver::throwUnsupported(const char* operation) {
  throw core::UnimplementedError(operation);
}

void Unarchiver::throwBadGroupStart() const {
  throw InvalidTypedStreamError(_reader->groupStartError());
}

std::shared_ptr<const TypedGroup> Unarchiver::decodeTypedValues(const TypedStreamEvent* lookahead) {
  // Called for its check alone: it throws when there is no typedstream reader, before anything is
  // pulled.
  typedStream("Operation not supported for bplist");
  const auto& begin = beginGroup(lookahead);
  // Must come before readGroup: `begin` is valid only until the next pull, and reading the values
  // pulls.
  auto encodings = groupEncodings(begin);
  auto group = readGroup(begin.encodings);
  return std::make_shared<const TypedGroup>(std::move(encodings), std::move(group.values));
}

void Unarchiver::produce(std::size_t size) {
  // Comparing before subtracting keeps the unsigned counter from wrapping round to a huge
  // allowance.
  if (size > _producedBytesLeft) {
    throw InvalidTypedStreamError("Typedstream produces more than its size allows");
  }
  _producedBytesLeft -= size;
}

SharedBytes Unarchiver::sharedBytes(const TypedStreamEvent& event) {
  // Slots are indexed by shared-string number, which may skip ahead: number 5 with three slots
  // grows the list to six and leaves 3 and 4 empty.
  if (event.sharedString >= _sharedBytes.size()) _sharedBytes.resize(event.sharedString + 1);
  auto& shared = _sharedBytes[event.sharedString];
  if (!shared) {
    // Charged before copying, so a refused string is not allocated. Later events with the same
    // number reuse the copy free of charge.
    produce(event.bytes->size());
    shared.emplace(std::string(*event.bytes));
  }
  return *shared;
}

std::shared_ptr<const TypedGroup::Encodings> Unarchiver::groupEncodings(
    const TypedStreamEvent& begin) {
  if (begin.sharedString >= _groupEncodings.size()) {
    _groupEncodings.resize(begin.sharedString + 1);
  }
  auto& shared = _groupEncodings[begin.sharedString];
  if (!shared) {
    // The charge is the sum of the encodings' lengths: "i" and "@" together cost 2 bytes.
    std::size_t size = 0;
    for (const auto encoding : begin.encodings) size += encoding.size();
    produce(size);
    shared = std::make_shared<const TypedGroup::Encodings>(begin.encodings.begin(),
                                                           begin.encodings.end());
  }
  return shared;
}

bool Unarchiver::firstVisit(const ArchivedObject& object) {
  // Objects are told apart by address, so two equal but separate objects each get a first visit.
  return _visited.insert(&object).second;
}

std::size_t Unarchiver::decodeGroupValues(std::span<Value> first) {
  typedStream("Operation not supported for bplist");
  // Taken out of the event by value, as the first decoded value pulls again and the event does not
  // outlast that.
  const auto encodings = beginGroup(nullptr).encodings;
  for (std::size_t i = 0; i < encodings.size(); ++i) {
    // Values beyond `first` must still be decoded, to move the reader on and fill the table. With
    // two slots and three values the third is dropped and 3 is returned; with one value the second
    // slot stays untouched and 1 is returned.
    auto value = decodeUntypedValue(encodings[i]);
    if (i < first.size()) first[i] = std::move(value);
  }
  endGroup();
  return encodings.size();
}

// The encodings alone decide how many values are read; endGroup then insists that the group stops
// exactly there.
Unarchiver::GroupValues Unarchiver::readGroup(std::span<const std::string_view> encodings) {
  Value::List values;
  values.reserve(encodings.size());
  for (const auto encoding : encodings) values.push_back(decodeUntypedValue(encoding));
  endGroup();
  return {encodings, std::move(values)};
}

const TypedStreamEvent& Unarchiver::beginGroup(const TypedStreamEvent* lookahead) {
  const TypedStreamEvent* begin = lookahead ? lookahead : pull();
  if (!begin) throw core::StateError("Expected BeginTypedValues, but stream ended");
  if (begin->kind != EventKind::beginTypedValues) {
    throw core::StateError("Expected BeginTypedValues, not " + std::string(typeName(*begin)));
  }
  return *begin;
}

void Unarchiver::endGroup() {
  auto end = pull();
  if (!end) throw core::StateError("EndTypedValues not found, stream ended unexpectedly");
  if (end->kind != EventKind::endTypedValues) {
    throw core::StateError("Expected EndTypedValues, not " + std::string(typeName(*end)));
  }
}

Value Unarchiver::decodeValue(const TypedStreamEvent* event, std::string_view encoding) {
  // The end of the stream and an explicit null both give a null value, so callers cannot tell them
  // apart by the result.
  if (!event) return {};
  switch (event->kind) {
    case EventKind::null:
      return {};
    case EventKind::integer:
      return Value::integer(event->number);
    case EventKind::real:
      return Value::real(event->real);
    case EventKind::byteString:
      // Unlike shared strings, these bytes are copied and charged at every occurrence.
      produce(event->bytes->size());
      return Value::bytes(SharedBytes(std::string(*event->bytes)));
    case EventKind::byteArray: {
      produce(event->bytes->size());
      Value::List elements;
      elements.reserve(event->bytes->size());
      for (char byte : *event->bytes) {
        // Through uint8_t the byte 0xFF becomes 255 rather than -1.
        elements.push_back(Value::integer(static_cast<std::uint8_t>(byte)));
      }
      return Value::object(std::make_shared<const CArray>(std::move(elements)));
    }
    case EventKind::beginArray:
      return decodeArrayElements(event->number, parseArrayEncoding(encoding).elementTypeEncoding);
    case EventKind::beginStruct:
      return decodeStructFields(encoding);
    case EventKind::cString:
      // A C string takes a new table number even when its bytes were met before, because
      // references count entries, not distinct strings.
      _table.emplace_back(ObjectReferenceType::cString, false, nullptr,
                          Value::bytes(sharedBytes(*event)));
      return _table.back().value;
    case EventKind::atom:
    case EventKind::selector:
      // Atoms and selectors take no table number; one without bytes becomes null.
      return event->bytes ? Value::bytes(sharedBytes(*event)) : Value();
    case EventKind::objectReference:
      return lookUp(event->referenceType, event->number);
    case EventKind::singleClass:
      // The chain is read before the table is indexed, so growth during the reading cannot leave a
      // stale reference.
      return valueOf(_table[decodeClassChain(*event)]);
    case EventKind::beginObject:
      return decodeObject();
    default:
      throw core::StateError("Unexpected event at beginning of untyped value");
  }
}

Value Unarchiver::decodeArrayElements(std::int64_t count, std::string_view elementEncoding) {
  // The reader refused counts that the remaining bytes cannot hold.
  Value::List elements;
  elements.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) elements.push_back(decodeUntypedValue(elementEncoding));
  // Elements are read by count, so the end event has to be the very next one.
  auto end = pull();
  if (!end) throw core::StateError("End of stream reached, but EndArray not found");
  if (end->kind != EventKind::endArray) throw core::StateError("Expected EndArray");
  return Value::object(std::make_shared<const CArray>(std::move(elements)));
}

Value Unarchiver::decodeStructFields(std::string_view encoding) {
  // Field values are dropped, but reading them keeps the event position and the table numbers
  // right. The resulting GenericStruct is given no fields.
  for (auto field : parseStructEncoding(encoding).fieldTypeEncodings) decodeUntypedValue(field);
  auto end = pull();
  if (!end) throw core::StateError("End of stream reached, but EndStruct not found");
  if (end->kind != EventKind::endStruct) throw core::StateError("Expected EndStruct");
  return Value::object(std::make_shared<const GenericStruct>());
}

const Unarchiver::TableEntry& Unarchiver::entryAt(ObjectReferenceType type, std::int64_t number,
                                                  std::optional<std::size_t> limit) const {
  // Valid numbers run from 0 to the limit minus one: with a limit of 3, number 2 passes and 3 is
  // refused. The returned reference holds only until the table next grows.
  if (number < 0 || static_cast<std::uint64_t>(number) >= limit.value_or(_table.size())) {
    throw core::StateError("Reference number out of bounds: " + std::to_string(number));
  }
  const auto& entry = _table[static_cast<std::size_t>(number)];
  if (entry.type != type) {
    throw core::StateError(
        "Object reference type mismatch: reference should point to an object of type " +
        toString(type));
  }
  return entry;
}

Value Unarchiver::valueOf(const TableEntry& entry) {
  // Only class entries set `known`, so a null object or one still being read stays null here.
  if (entry.known && entry.value.isNull()) return Value::object(entry.known->archivedClass);
  return entry.value;
}

Value Unarchiver::lookUp(ObjectReferenceType type, std::int64_t number) const {
  // Bounds and type are checked even for an unfinished object; a child that points back at its
  // parent then gets null.
  const auto& entry = entryAt(type, number);
  // An object still being read is not handed out: no object can end up containing itself.
  return entry.decoding ? Value() : valueOf(entry);
}

std::size_t Unarchiver::decodeClassChain(const TypedStreamEvent& first) {
  // Each class joins the table as it is read; a chain that fails leaves none of them.
  const auto start = _table.size();
  const auto& readers = archivedClassesByName();
  auto add = [&](const TypedStreamEvent& event) {
    const ArchivedClassEntry* entry = readers.find(*event.bytes);
    auto& added = _table.emplace_back(ObjectReferenceType::classRef, false, entry, Value());
    // A class with another version than its reader's gets its own CClass but keeps `known`, so the
    // reader still handles it and sees the version from the stream.
    if (!entry || entry->archivedClass->version != event.number) {
      added.value = Value::object(std::make_shared<const CClass>(sharedBytes(event), event.number));
    }
  };
  try {
    add(first);
    while (auto event = pull()) {
      if (event->kind == EventKind::singleClass) {
        add(*event);
        continue;
      }
      if (event->kind == EventKind::objectReference) {
        // The superclass itself is not kept; it must have been read before this chain.
        entryAt(event->referenceType, event->number, start);
      } else if (event->kind != EventKind::null) {
        throw core::StateError("Expected SingleClass or ObjectReference");
      }
      break;
    }
    return start;
  } catch (...) {
    _table.resize(start);
    throw;
  }
}

std::size_t Unarchiver::decodeObjectClass() {
  const auto* event = pull();
  if (event && event->kind == EventKind::singleClass) return decodeClassChain(*event);
  if (event && event->kind == EventKind::objectReference) {
    entryAt(event->referenceType, event->number);
    return static_cast<std::size_t>(event->number);
  }
  // A class is never anything else; the error says what came instead.
  throw core::StateError("Object class must be a CClass, not " +
                         decodeValue(event, "#").typeName());
}

Value Unarchiver::decodeObject() {
  // The object takes its number before its class and contents do. In an empty table the object is
  // 0, a chain of two classes 1 and 2, and the first object inside it 3.
  auto number = _table.size();
  // Made in place: an empty value is not moved into it.
  auto& placeholder = _table.emplace_back();
  placeholder.type = ObjectReferenceType::object;
  placeholder.decoding = true;
  // Reading the class may grow the table and move its entries, so `placeholder` must not be used
  // from here on; the entry is reached again through `number`.
  const auto& classEntry = _table[decodeObjectClass()];
  if (const auto* known = classEntry.known) {
    // The class lives on in the reader or in the table, which only grows while it is read.
    const auto& archivedClass =
        classEntry.value.isNull() ? *known->archivedClass : *classEntry.value.as<CClass>();
    // The reader must consume exactly this object's groups, since the next event has to be the
    // object's end. Until it returns, references to this object yield null.
    auto object = Value::object(known->read(*this, archivedClass));
    _table[number].value = object;
    _table[number].decoding = false;
    auto end = pull();
    if (!end || end->kind != EventKind::endObject) throw core::StateError("Expected EndObject");
    return object;
  }
  // The class is shared now because `classEntry` may dangle once the contents add table entries.
  auto generic = std::make_shared<GenericArchivedObject>(classEntry.value.share<CClass>());
  // Stored before the contents are read, so that a failure still leaves the partial object for
  // objectTable; the `decoding` flag hides it from references meanwhile.
  _table[number].value = Value::object(generic);
  while (auto event = pull()) {
    if (event->kind == EventKind::endObject) break;
    // The pulled event already begins the group, so it goes along as the lookahead.
    generic->contents.push_back(decodeTypedValues(event));
  }
  _table[number].decoding = false;
  return _table[number].value;
}

Value::List Unarchiver::decodeValuesOfTypes(std::span<const std::string_view> expected) {
  if (expected.empty()) throw std::invalid_argument("Expected at least one type encoding");
  typedStream("Operation not supported for bplist");
  return decodeValuesOfTypes(expected, beginGroup(nullptr).encodings);
}

Value::List Unarchiver::decodeValuesOfTypes(std::span<const std::string_view> expected,
                                            std::span<const std::string_view> encodings) {
  // The values are read before the encodings are compared, so a mismatch is reported with the
  // reader past the group and its objects in the table.
  auto group = readGroup(encodings);
  if (!allEncodingsMatchExpected(group.encodings, expected)) {
    throw core::StateError("Expected " + printList(expected) + ", but got " +
                           printList(group.encodings) + " in stream");
  }
  return group.values;
}

Value Unarchiver::decodeValueOfType(std::string_view encoding) {
  std::span<const std::string_view> expected(&encoding, 1);
  auto encodings = beginGroup(nullptr).encodings;
  // A group of another size takes the general path, which compares the whole list and can print it
  // in the error.
  if (encodings.size() != 1) return decodeValuesOfTypes(expected, encodings).front();
  return decodeSingleValue(encodings.front(), encoding);
}

Value Unarchiver::decodeSingleValue(std::string_view actual, std::string_view encoding) {
  auto value = decodeUntypedValue(actual);
  endGroup();
  if (!encodingMatchesExpected(actual, encoding)) {
    throw core::StateError("Expected [" + std::string(encoding) + "], but got [" +
                           std::string(actual) + "] in stream");
  }
  return value;
}

std::string Unarchiver::decodeDataObject() {
  // Data comes as two groups: the length, then one byte array whose encoding must agree with that
  // length.
  auto lengthValue = decodeValueOfType("i");
  auto length = lengthValue.asInteger();
  if (!length) {
    throw core::StateError("Data object length must be an integer, not " + lengthValue.typeName());
  }
  if (*length < 0) {
    throw core::StateError("Data object length cannot be negative: " + std::to_string(*length));
  }
  // The bytes go straight into the string, not through one value per byte.
  auto expected = buildArrayEncoding(*length);
  auto encodings = beginGroup(nullptr).encodings;
  if (encodings.size() != 1 || !encodingMatchesExpected(encodings[0], expected)) {
    throw core::StateError("Expected [" + expected + "], but got " + printList(encodings) +
                           " in stream");
  }
  auto bytes = pull();
  if (!bytes || bytes->kind != EventKind::byteArray) throw core::StateError("Expected ByteArray");
  // Charged and copied before endGroup, whose pull would invalidate the event that `bytes` points
  // to.
  produce(bytes->bytes->size());
  std::string data(*bytes->bytes);
  endGroup();
  return data;
}

}  // namespace lumra::imessage
