/*
 * Works out from the raw bytes of a binary property list how large it would become once each
 * reference is expanded, and refuses it if that goes too far. Layout takes the sizes, counts and
 * table position from the trailer, and its object lookups rely on them, so readTrailer has to
 * succeed first. checkBPlistShape then walks the object graph depth-first on its own stack, adding
 * up sizes from the leaves upwards. What Layout cannot follow raises no error here.
 */
#include "imessage/typed_stream/bplist_shape.h"

#include <optional>
#include <vector>

#include "core/errors.h"

namespace lumra::imessage {
namespace {

constexpr std::size_t kTrailerSize = 32;
constexpr std::size_t kHeaderSize = 8;

class Layout {
 public:
  explicit Layout(std::string_view data) : _data(data) {}

  bool readTrailer() {
    if (_data.size() < kHeaderSize + kTrailerSize) return false;
    auto trailer = _data.size() - kTrailerSize;
    _offsetSize = static_cast<std::uint8_t>(_data[trailer + 6]);
    _referenceSize = static_cast<std::uint8_t>(_data[trailer + 7]);
    if (_offsetSize < 1 || _offsetSize > 8 || _referenceSize < 1 || _referenceSize > 8) {
      return false;
    }
    _objectCount = number(trailer + 8, 8).value_or(0);
    _topObject = number(trailer + 16, 8).value_or(0);
    _offsetTable = number(trailer + 24, 8).value_or(0);
    // The table has to fit before the trailer; dividing avoids the overflow that count times size
    // could have. With 100 bytes, a table at 60 and one-byte offsets, (68 - 60) / 1 allows 8
    // objects. This also bounds the vectors sized by the count.
    return _objectCount > 0 && _topObject < _objectCount && _offsetTable <= trailer &&
           _objectCount <= (trailer - _offsetTable) / _offsetSize;
  }

  std::uint64_t objectCount() const { return _objectCount; }
  std::uint64_t topObject() const { return _topObject; }

  // What an object refers to and how many bytes of its own it expands to; nullopt when the
  // object cannot be followed.
  struct Object {
    std::vector<std::uint64_t> children{};
    std::uint64_t bytes = 0;
  };

  std::optional<Object> object(std::uint64_t index) const {
    auto offset = number(_offsetTable + index * _offsetSize, _offsetSize);
    if (!offset || *offset >= _data.size()) return std::nullopt;
    auto marker = static_cast<std::uint8_t>(_data[*offset]);
    auto type = marker >> 4;
    std::uint64_t count = marker & 0x0F;
    auto position = *offset + 1;
    // A low nibble of 15 says that the count follows as an integer object, whose own low nibble is
    // the power of two of its width: 5F 10 14 is a string with a one-byte count of 20.
    if (count == 0x0F && type >= 0x4) {
      if (position >= _data.size()) return std::nullopt;
      auto countMarker = static_cast<std::uint8_t>(_data[position]);
      if ((countMarker >> 4) != 0x1 || (countMarker & 0x0F) > 3) return std::nullopt;
      auto width = std::size_t{1} << (countMarker & 0x0F);
      auto extended = number(position + 1, width);
      if (!extended) return std::nullopt;
      count = *extended;
      position += 1 + width;
    }
    // Keeps the multiplications by 3 and 2 below from overflowing.
    if (count > _data.size()) return std::nullopt;
    switch (type) {
      case 0x4:  // data
      case 0x5:  // ASCII string
        return Object{.bytes = count};
      case 0x6:  // UTF-16 string, up to three bytes a unit once converted
        return Object{.bytes = count * 3};
      case 0xA:
      case 0xC:
      case 0xD:
        break;
      default:
        return Object{.bytes = 8};
    }
    // A dictionary stores its key references and then its value references: 3 entries are 6
    // children.
    if (type == 0xD) count *= 2;
    if (position > _data.size() || count > (_data.size() - position) / _referenceSize) {
      return std::nullopt;
    }
    Object found;
    found.children.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i) {
      auto child = number(position + i * _referenceSize, _referenceSize);
      if (!child || *child >= _objectCount) return std::nullopt;
      found.children.push_back(*child);
    }
    return found;
  }

 private:
  // Big-endian, so 01 02 gives 258; nullopt when the bytes run past the end. Comparing width with
  // what is left avoids a sum that could wrap.
  std::optional<std::uint64_t> number(std::uint64_t position, std::size_t width) const {
    if (position > _data.size() || width > _data.size() - position) return std::nullopt;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) {
      value = (value << 8) | static_cast<std::uint8_t>(_data[position + i]);
    }
    return value;
  }

  std::string_view _data;
  std::size_t _offsetSize = 0;
  std::size_t _referenceSize = 0;
  std::uint64_t _objectCount = 0;
  std::uint64_t _topObject = 0;
  std::uint64_t _offsetTable = 0;
};

}  // namespace

void checkBPlistShape(std::string_view data) {
  Layout layout(data);
  if (!layout.readTrailer()) return;
  enum class State : std::uint8_t { unvisited, visiting, done };
  struct Expanded {
    std::uint64_t nodes = 0;
    std::uint64_t bytes = 0;
  };
  std::vector<State> states(layout.objectCount(), State::unvisited);
  std::vector<Expanded> expanded(layout.objectCount());
  const std::uint64_t maxBytes = kMaxBPlistExpansion * data.size() + kBPlistExpansionAllowance;
  struct Step {
    std::uint64_t object;
    std::vector<std::uint64_t> children;
    std::uint64_t bytes;
    std::size_t next = 0;
  };
  std::vector<Step> stack;
  auto visit = [&](std::uint64_t index) {
    auto object = layout.object(index);
    // Left unvisited with a size of zero, so it adds nothing to its parents.
    if (!object) return;
    // The stack is the path from the top object, leaves included, so its size is the depth.
    if (stack.size() >= kMaxBPlistDepth) throw core::FormatError("Property list nested too deeply");
    states[index] = State::visiting;
    stack.push_back({index, std::move(object->children), object->bytes});
  };
  visit(layout.topObject());
  // Depth-first, each object once; a node counts itself plus its children's expanded sizes.
  while (!stack.empty()) {
    auto& step = stack.back();
    if (step.next == step.children.size()) {
      // The children are finished by now. A shared child is added once per reference: an array
      // naming one 10-byte string twice comes to 3 nodes and 20 bytes.
      Expanded size{.nodes = 1, .bytes = step.bytes};
      for (auto child : step.children) {
        size.nodes += expanded[child].nodes;
        size.bytes += expanded[child].bytes;
      }
      if (size.nodes > kMaxBPlistNodes || size.bytes > maxBytes) {
        throw core::FormatError("Property list expands too far");
      }
      expanded[step.object] = size;
      states[step.object] = State::done;
      stack.pop_back();
      continue;
    }
    // Copied out before visit, whose push_back may move the stack and leave step dangling.
    auto child = step.children[step.next++];
    if (states[child] == State::visiting) throw core::FormatError("Property list refers to itself");
    if (states[child] == State::unvisited) visit(child);
  }
}

}  // namespace lumra::imessage
