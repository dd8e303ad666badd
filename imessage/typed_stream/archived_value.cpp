/*
 * Implements the parts of Value that need the full container and object types: access to lists and
 * maps, conversion to an integer, and the names and printed forms. The two text functions visit
 * the variant with one overload per alternative.
 */
#include "imessage/typed_stream/archived_value.h"

#include <cstdio>

namespace lumra::imessage {

const std::string& SharedBytes::empty() {
  // A static, so that str() can return a reference even when no bytes are held.
  static const std::string none;
  return none;
}

// The pointer is borrowed: it stays valid only while some value still shares the list.
const Value::List* Value::asList() const {
  auto list = std::get_if<std::shared_ptr<const List>>(&_value);
  return list ? list->get() : nullptr;
}

const Value::Map* Value::asMap() const {
  auto map = std::get_if<std::shared_ptr<const Map>>(&_value);
  return map ? map->get() : nullptr;
}

// Booleans are not numbers here and give none. Reals lose their fraction toward zero: 2.9 gives 2
// and -2.9 gives -2.
std::optional<std::int64_t> Value::number() const {
  if (auto integer = asInteger()) return *integer;
  if (auto real = asReal()) {
    // Only reals within range convert; NaN fails both comparisons.
    if (!(*real >= -0x1p63 && *real < 0x1p63)) return std::nullopt;
    // The range check has to come first, since casting a double that does not fit is undefined
    // behaviour. The upper bound is exclusive because 2^63 itself is one past the largest
    // std::int64_t.
    return static_cast<std::int64_t>(*real);
  }
  return std::nullopt;
}

std::string Value::typeName() const {
  struct Visitor {
    std::string operator()(std::monostate) const { return "Null"; }
    std::string operator()(bool) const { return "Boolean"; }
    std::string operator()(std::int64_t) const { return "Integer"; }
    std::string operator()(double) const { return "Real"; }
    std::string operator()(const Bytes&) const { return "Bytes"; }
    std::string operator()(const Text&) const { return "Text"; }
    std::string operator()(const Date&) const { return "Date"; }
    std::string operator()(ObjectReferenceType) const { return "ObjectReferenceType"; }
    std::string operator()(const std::shared_ptr<const List>&) const { return "List"; }
    std::string operator()(const std::shared_ptr<const Map>&) const { return "Map"; }
    // The pointer is set, because Value::object() turns a null one into a Null value.
    std::string operator()(const std::shared_ptr<const ArchivedObject>& object) const {
      return object->typeName();
    }
  };
  return std::visit(Visitor{}, _value);
}

std::string Value::toString() const {
  // Containers and objects print their kind only: archives may hold cycles.
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool value) const { return value ? "true" : "false"; }
    std::string operator()(std::int64_t value) const { return std::to_string(value); }
    std::string operator()(double value) const {
      char printed[32];
      // Seventeen significant digits are enough to read the same double back, so 0.1 prints as
      // 0.10000000000000001. The longest result, with sign and exponent, fits the 32 characters.
      std::snprintf(printed, sizeof printed, "%.17g", value);
      return printed;
    }
    std::string operator()(const Bytes& bytes) const {
      const auto& value = bytes.value.str();
      std::string printed = "[";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) printed += ", ";
        // Without the cast, a byte of 0xFF would print as -1 where char is signed, not as 255.
        printed += std::to_string(static_cast<std::uint8_t>(value[i]));
      }
      return printed + "]";
    }
    std::string operator()(const Text& text) const { return text.value; }
    std::string operator()(const Date& date) const {
      return "Date(" + std::to_string(date.value.time_since_epoch().count()) + " us)";
    }
    // Qualified because the member toString() hides the free function of that name.
    std::string operator()(ObjectReferenceType type) const { return imessage::toString(type); }
    std::string operator()(const std::shared_ptr<const List>& list) const {
      return "List(" + std::to_string(list->size()) + ")";
    }
    std::string operator()(const std::shared_ptr<const Map>& map) const {
      return "Map(" + std::to_string(map->size()) + ")";
    }
    std::string operator()(const std::shared_ptr<const ArchivedObject>& object) const {
      return "Instance of " + object->typeName();
    }
  };
  return std::visit(Visitor{}, _value);
}

}  // namespace lumra::imessage
