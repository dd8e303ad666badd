/*
 * Decodes a binary property list into a Value tree, folding some dictionaries and giving short
 * keys their long names on the way. The Parser checks the trailer first, then reads recursively
 * from the top object, finding each object through the offset table. Objects are not cached, so
 * one that is referenced twice is decoded twice; the node, byte and depth limits bound that work.
 * Malformed input ends in a FormatError.
 */
#include "imessage/typed_stream/bplist_reader.h"

#include <QString>
#include <array>
#include <bit>
#include <forward_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"

namespace lumra::imessage {
namespace {

constexpr std::array<std::pair<std::string_view, std::string_view>, 10> kLongKeys{{
    {"ec", "editedContent"},
    {"ep", "editedParts"},
    {"rp", "retractedParts"},
    {"euh", "editingUserHandle"},
    {"bcg", "backwardsCompatibilityGuid"},
    {"d", "date"},
    {"t", "text"},
    {"otr", "originalTextRange"},
    {"amc", "associatedMessageContent"},
    {"ams", "associatedMessageSummary"},
}};

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;
// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr double kReferenceDateOffset = 978307200;

// The high nibble of an object's marker byte. The low nibble holds a count, a size or a simple
// value, depending on the type.
enum Type : unsigned {
  kSimple = 0x0,
  kInteger = 0x1,
  kReal = 0x2,
  kDate = 0x3,
  kData = 0x4,
  kAscii = 0x5,
  kUtf16 = 0x6,
  kUid = 0x8,
  kArray = 0xA,
  kSet = 0xC,
  kDictionary = 0xD,
};

[[noreturn]] void invalid() {
  throw core::FormatError("Invalid binary property list");
}

// An empty result means that the key has no long name and is kept as it is.
std::string_view longKey(std::string_view key) {
  for (auto [shortKey, longName] : kLongKeys) {
    if (key == shortKey) return longName;
  }
  return {};
}

// Integers wider than eight bytes keep their low eight.
std::uint64_t wideBigEndian(std::string_view bytes) {
  std::uint64_t value = 0;
  // A 16-byte integer starts at its ninth byte here; shorter input is read whole.
  for (char byte : bytes.substr(bytes.size() > 8 ? bytes.size() - 8 : 0)) {
    value = (value << 8) | static_cast<std::uint8_t>(byte);
  }
  return value;
}

// Offsets and references are mostly one byte: that case is kept inline.
inline std::uint64_t bigEndian(std::string_view bytes) {
  return bytes.size() == 1 ? static_cast<std::uint8_t>(bytes[0]) : wideBigEndian(bytes);
}

class Parser {
 public:
  explicit Parser(std::string_view data)
      : _data(data),
        _maxBytes(BPlistReader::kMaxExpansion * data.size() + BPlistReader::kExpansionAllowance) {
    // The size is checked before the subtraction below, which would otherwise wrap around on short
    // input.
    if (data.size() < kHeaderSize + kTrailerSize || !data.starts_with("bplist00")) invalid();
    _end = data.size() - kTrailerSize;
    _offsetSize = static_cast<std::uint8_t>(data[_end + 6]);
    _referenceSize = static_cast<std::uint8_t>(data[_end + 7]);
    _objectCount = bigEndian(data.substr(_end + 8, 8));
    _top = bigEndian(data.substr(_end + 16, 8));
    _offsetTable = bigEndian(data.substr(_end + 24, 8));
    // The order matters: the sizes are known to be nonzero before the division, and the table to
    // start before the trailer before the subtraction. Dividing also avoids an overflow that
    // multiplying the object count could cause. With 20 bytes between the table's start and the
    // trailer and 2-byte offsets, at most 10 objects pass.
    if (_offsetSize < 1 || _offsetSize > 8 || _referenceSize < 1 || _referenceSize > 8 ||
        _top >= _objectCount || _offsetTable < kHeaderSize || _offsetTable > _end ||
        _objectCount > (_end - _offsetTable) / _offsetSize) {
      invalid();
    }
    // Enough for the keys of most bodies.
    _keys.reserve(32);
  }

  Value read() { return read(_top, 0, true); }

 private:
  struct Object {
    unsigned type;
    std::uint64_t count;     // the low nibble, or the long count that follows it
    std::uint64_t position;  // of the object's contents
  };

  // The `count` bytes at `position`, which must lie before the trailer.
  std::string_view take(std::uint64_t position, std::uint64_t count) const {
    // Compared by subtraction, because position + count could wrap around for values taken from
    // the input.
    if (position > _end || count > _end - position) invalid();
    return _data.substr(position, count);
  }

  Object object(std::uint64_t number) const {
    if (number >= _objectCount) invalid();
    auto offset = bigEndian(take(_offsetTable + number * _offsetSize, _offsetSize));
    if (offset < kHeaderSize) invalid();
    auto marker = static_cast<std::uint8_t>(take(offset, 1)[0]);
    Object found{.type = static_cast<unsigned>(marker >> 4),
                 .count = marker & 0x0Fu,
                 .position = offset + 1};
    // For the other types the nibble is not an item count, so 0x0F there does not announce a
    // longer one.
    bool counted = found.type >= kData && found.type != kUid;
    // A nibble of 0x0F means that an integer object with the real count follows. The bytes 0x5F
    // 0x10 0x14 start an ASCII string: 0x10 announces a one-byte count, 0x14 makes it 20, and the
    // contents begin two bytes after the marker.
    if (counted && found.count == 0x0F) {
      auto countMarker = static_cast<std::uint8_t>(take(found.position, 1)[0]);
      if ((countMarker >> 4u) != kInteger || (countMarker & 0x0Fu) > 3) invalid();
      auto width = std::uint64_t{1} << (countMarker & 0x0Fu);
      found.count = bigEndian(take(found.position + 1, width));
      found.position += 1 + width;
    }
    // Every counted item takes at least a byte: larger counts cannot be there.
    if (found.count > _end) invalid();
    return found;
  }

  // One more object of `bytes` bytes once expanded.
  void expand(std::uint64_t bytes) {
    _bytes += bytes;
    // Counts reads, not distinct objects, so a small input whose containers refer to the same
    // children many times over is stopped too.
    if (++_nodes > BPlistReader::kMaxNodes || _bytes > _maxBytes) {
      throw core::FormatError("Property list expands too far");
    }
  }

  std::uint64_t reference(std::string_view references, std::uint64_t index) const {
    return bigEndian(references.substr(index * _referenceSize, _referenceSize));
  }

  std::string_view references(const Object& object, std::uint64_t count) const {
    // Checked by division first, so that the multiplication below cannot wrap around.
    if (count > _end / _referenceSize) invalid();
    return take(object.position, count * _referenceSize);
  }

  // A string's text: a view of an ASCII string, or a UTF-16 one converted into `converted`.
  std::string_view text(const Object& object, std::string& converted) {
    if (object.type == kAscii) {
      auto bytes = take(object.position, object.count);
      expand(bytes.size());
      return bytes;
    }
    // Dictionary keys come through here as well, so a key that is not a string is refused.
    if (object.type != kUtf16) invalid();
    // The count is in 16-bit units, hence two bytes for each.
    auto bytes = take(object.position, object.count * 2);
    std::u16string units(object.count, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
      // Units are stored high byte first: 0x00 0x41 becomes "A".
      units[i] = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[2 * i]) << 8 |
                                       static_cast<std::uint8_t>(bytes[2 * i + 1]));
    }
    converted =
        QString::fromUtf16(units.data(), static_cast<qsizetype>(units.size())).toStdString();
    // Charged after the conversion, since the UTF-8 size is not known before.
    expand(converted.size());
    return converted;
  }

  double real(const Object& object) {
    // The nibble is the power of two of the width: 2 for a 4-byte float, 3 for an 8-byte double.
    // Dates are read through here too.
    if (object.count == 2) {
      return std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian(take(object.position, 4))));
    }
    if (object.count != 3) invalid();
    return std::bit_cast<double>(bigEndian(take(object.position, 8)));
  }

  // `postProcess` turns on the folding and renaming in dictionary() and is handed down to the
  // children.
  Value read(std::uint64_t number, int depth, bool postProcess) {
    // Also what ends the recursion when a container refers back to itself.
    if (depth >= BPlistReader::kMaxDepth) {
      throw core::FormatError("Property list nested too deeply");
    }
    auto found = object(number);
    switch (found.type) {
      case kSimple:
        expand(8);
        // Marker 0x08 is false, 0x09 true and 0x00 null; other simple values are refused.
        if (found.count == 0x8 || found.count == 0x9) return Value::boolean(found.count == 0x9);
        if (found.count == 0x0) return {};
        invalid();
      case kInteger:
        expand(8);
        if (found.count > 4) invalid();
        // The nibble gives 1, 2, 4, 8 or 16 bytes. Short integers are not sign-extended: a single
        // 0xFF is 255, while eight of them give -1.
        return Value::integer(
            static_cast<std::int64_t>(bigEndian(take(found.position, 1u << found.count))));
      case kUid:
        expand(8);
        // A UID's nibble is its byte count less one, so 0 means one byte.
        return Value::integer(
            static_cast<std::int64_t>(bigEndian(take(found.position, found.count + 1))));
      case kReal:
        expand(8);
        return Value::real(real(found));
      case kDate: {
        expand(8);
        // Out-of-range seconds would not convert: refused, like NaN.
        auto micros = (real(found) + kReferenceDateOffset) * 1e6;
        // Written as a negated range test so that NaN fails it. A stored 0 gives 978307200000000
        // us, the start of 2001.
        if (!(micros >= -0x1p62 && micros < 0x1p62)) invalid();
        return Value::date(Date{std::chrono::sys_time<std::chrono::microseconds>(
            std::chrono::microseconds(static_cast<std::int64_t>(micros)))});
      }
      case kData: {
        auto bytes = take(found.position, found.count);
        expand(bytes.size());
        return Value::bytes(SharedBytes(std::string(bytes)));
      }
      case kAscii:
      case kUtf16: {
        std::string converted;
        // Copied, because the view may point into `converted`, which dies with this block.
        return Value::text(std::string(text(found, converted)));
      }
      case kArray:
      case kSet: {
        // Containers add no bytes of their own but still count as a node, so nested empty ones are
        // limited as well.
        expand(0);
        auto items = references(found, found.count);
        Value::List elements;
        // By now references() has shown that this many references are present, which bounds the
        // reservation.
        elements.reserve(found.count);
        for (std::uint64_t i = 0; i < found.count; ++i) {
          elements.push_back(read(reference(items, i), depth + 1, postProcess));
        }
        return Value::list(std::move(elements));
      }
      case kDictionary:
        expand(0);
        return dictionary(found, depth, postProcess);
      default:
        invalid();
    }
  }

  Value dictionary(const Object& found, int depth, bool postProcess) {
    // The key references come first, then the value references in the same order, so entry i pairs
    // key i with value i.
    auto items = references(found, found.count * 2);
    auto values = items.substr(found.count * _referenceSize);
    // Its keys, each read once, are the run of _keys from `first`: found by index, since reading
    // the values appends theirs.
    const auto first = _keys.size();
    // Positions of the first entry with each name; later duplicates do not replace them.
    std::optional<std::uint64_t> zero, lo, le;
    bool one = false;
    for (std::uint64_t i = 0; i < found.count; ++i) {
      std::string converted;
      auto name = text(object(reference(items, i)), converted);
      // True when text() converted a UTF-16 key. The view would dangle once `converted` goes out
      // of scope, so the string moves to the list and the view is taken anew.
      if (name.data() == converted.data()) {
        name = _convertedKeys.emplace_front(std::move(converted));
      }
      _keys.push_back(name);
      if (name == "0" && !zero) zero = i;
      one = one || name == "1";
      if (name == "lo" && !lo) lo = i;
      if (name == "le" && !le) le = i;
    }
    if (postProcess) {
      // A dictionary with "0" but no "1" is replaced by the value of "0", and its other entries
      // are dropped: {"0": x} becomes x, while {"0": x, "1": y} stays a map.
      if (zero && !one) return read(reference(values, *zero), depth + 1, true);
      // Exactly these two keys become a list, "lo" first whatever their order: {"le": 5, "lo": 3}
      // gives [3, 5]. Dictionaries inside the two values are neither folded nor renamed.
      if (found.count == 2 && lo && le) {
        return Value::list({read(reference(values, *lo), depth + 1, false),
                            read(reference(values, *le), depth + 1, false)});
      }
    }
    // Renamed entries move to the end.
    Value::Map entries;
    entries.reserve(found.count);
    std::size_t renamed = 0;
    for (std::uint64_t i = 0; i < found.count; ++i) {
      auto name = _keys[first + i];
      // Keys looked over for folding count toward the limits again as the entries copy them.
      if (postProcess) expand(name.size());
      auto longName = postProcess ? longKey(name) : std::string_view();
      auto text = Value::text(std::string(longName.empty() ? name : longName));
      auto value = read(reference(values, i), depth + 1, postProcess);
      // Entries without a long name go in before the renamed ones, so both groups keep their
      // order: keys t, x, d come out as x, text, date.
      if (longName.empty()) {
        entries.emplace(entries.end() - static_cast<std::ptrdiff_t>(renamed), std::move(text),
                        std::move(value));
      } else {
        entries.emplace_back(std::move(text), std::move(value));
        ++renamed;
      }
    }
    // Duplicate keys are all kept, since the map is a plain list of pairs.
    return Value::map(std::move(entries));
  }

  // Not owned: the input must outlive the parser, as ASCII keys are views into it.
  std::string_view _data;
  std::uint64_t _maxBytes;
  // Where the trailer starts; objects and the offset table must lie before it.
  std::uint64_t _end = 0;
  std::uint64_t _offsetSize = 0;
  std::uint64_t _referenceSize = 0;
  std::uint64_t _objectCount = 0;
  std::uint64_t _top = 0;
  std::uint64_t _offsetTable = 0;
  std::uint64_t _nodes = 0;
  std::uint64_t _bytes = 0;
  // Every dictionary key read, in order; UTF-16 ones are converted into list nodes, which stay put.
  std::vector<std::string_view> _keys;
  std::forward_list<std::string> _convertedKeys;
};

}  // namespace

Value BPlistReader::read() const {
  // A new parser for each call, so the limits and the collected keys start afresh.
  return Parser(_data).read();
}

}  // namespace lumra::imessage
