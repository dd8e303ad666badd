#include "imessage/typed_stream/leading_text.h"

#include <array>
#include <cstddef>
#include <exception>
#include <initializer_list>
#include <memory_resource>
#include <string_view>

#include "imessage/typed_stream/foundation_objects.h"
#include "imessage/typed_stream/typed_stream_reader.h"

namespace lumra::imessage {
namespace {

using EventKind = TypedStreamEventKind;

bool isGroupOf(const TypedStreamEvent* event, std::string_view encoding) {
  return event && event->kind == EventKind::beginTypedValues && event->encodings.size() == 1 &&
         event->encodings.front() == encoding;
}

// Pulls the events up to the text, keeping which entries of the object table are classes: a
// class chain may end in a reference to a class read before it.
class TextReader {
 public:
  explicit TextReader(std::string body) : _reader(std::move(body), &_scratch) {}

  const TypedStreamEvent* next() {
    return _reader.step(true) == TypedStreamReader::Step::event ? _reader.current() : nullptr;
  }

  // A new object in a group of one "@" whose most derived class is one of `classes` at the
  // version its reader takes, its class chain read to its end.
  bool beginsObjectOf(std::initializer_list<std::string_view> classes, std::int64_t version) {
    if (!isGroupOf(next(), "@")) return false;
    const auto* object = next();
    if (!object || object->kind != EventKind::beginObject || !add(false)) return false;
    const auto* mostDerived = next();
    if (!mostDerived || mostDerived->kind != EventKind::singleClass ||
        mostDerived->number != version) {
      return false;
    }
    bool named = false;
    for (const auto name : classes) named = named || *mostDerived->bytes == name;
    const auto chainStart = _entries;
    if (!named || !add(true)) return false;
    for (const auto* superclass = next(); superclass; superclass = next()) {
      switch (superclass->kind) {
        case EventKind::singleClass:
          if (!add(true)) return false;
          continue;
        case EventKind::null:
          return true;
        case EventKind::objectReference:
          return superclass->referenceType == ObjectReferenceType::classRef &&
                 superclass->number >= 0 && superclass->number < std::ssize(_isClass) &&
                 static_cast<std::size_t>(superclass->number) < chainStart &&
                 _isClass[static_cast<std::size_t>(superclass->number)];
        default:
          return false;
      }
    }
    return false;
  }

 private:
  bool add(bool isClass) {
    if (_entries == _isClass.size()) return false;
    _isClass[_entries++] = isClass;
    return true;
  }

  // The reader's lists, in this buffer rather than the heap: declared first, as they live in it.
  alignas(std::max_align_t) std::array<std::byte, 2048> _scratchBuffer;
  std::pmr::monotonic_buffer_resource _scratch{_scratchBuffer.data(), _scratchBuffer.size()};
  TypedStreamReader _reader;
  // Real bodies name a handful of classes before their text.
  std::array<bool, 16> _isClass{};
  std::size_t _entries = 0;
};

}  // namespace

std::optional<std::string> leadingAttributedText(std::string body) {
  try {
    TextReader reader(std::move(body));
    if (!reader.beginsObjectOf({"NSMutableAttributedString", "NSAttributedString"},
                               NSAttributedString::kClassVersion) ||
        !reader.beginsObjectOf({"NSString", "NSMutableString"}, NSString::kClassVersion) ||
        !isGroupOf(reader.next(), "+")) {
      return std::nullopt;
    }
    const auto* text = reader.next();
    if (!text) return std::nullopt;
    if (text->kind == EventKind::null) return std::string();
    if (text->kind != EventKind::byteString) return std::nullopt;
    return std::string(*text->bytes);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace lumra::imessage
