#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "core/errors.h"

namespace lumra::core {

// One value of a mapped enumeration: its name in code and its stored form.
template <typename E>
struct EnumEntry {
  E value;
  std::string_view name;
  std::string_view storedForm;
};

// Specialised per mapped enumeration with `typeName` and `entries`, the latter in position
// order (the order of the enumerators).
template <typename E>
struct EnumTraits;

template <typename E>
concept MappedEnum = std::is_enum_v<E> && requires {
  EnumTraits<E>::typeName;
  EnumTraits<E>::entries;
};

namespace detail {
template <MappedEnum E>
constexpr bool entriesInPositionOrder() {
  const auto& entries = EnumTraits<E>::entries;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (static_cast<std::size_t>(entries[i].value) != i) return false;
  return true;
}

template <MappedEnum E>
const EnumEntry<E>& entryOf(E value) {
  static_assert(entriesInPositionOrder<E>(), "entries must follow the enumerators' order");
  const auto index = static_cast<std::size_t>(value);
  if (index >= EnumTraits<E>::entries.size())
    throw RangeError("Invalid " + std::string(EnumTraits<E>::typeName) + " value");
  return EnumTraits<E>::entries[index];
}
}  // namespace detail

// The upper snake case form written to JSON, preferences and the app database.
template <MappedEnum E>
QString storedForm(E value) {
  const auto form = detail::entryOf(value).storedForm;
  return QString::fromLatin1(form.data(), static_cast<qsizetype>(form.size()));
}

// Exact match only: any other text, a different case included, is rejected.
template <MappedEnum E>
E fromStoredForm(std::string_view text) {
  for (const auto& entry : EnumTraits<E>::entries)
    if (entry.storedForm == text) return entry.value;
  throw FormatError("Unknown " + std::string(EnumTraits<E>::typeName) + " value \"" +
                    std::string(text) + "\"");
}

template <MappedEnum E>
E fromStoredForm(const QString& text) {
  return fromStoredForm<E>(std::string_view(text.toStdString()));
}

// Where the app database stores the value as an integer.
template <MappedEnum E>
int position(E value) {
  return static_cast<int>(detail::entryOf(value).value);
}

template <MappedEnum E>
E fromPosition(long long position) {
  const auto& entries = EnumTraits<E>::entries;
  if (position < 0 || position >= static_cast<long long>(entries.size()))
    throw RangeError("Invalid " + std::string(EnumTraits<E>::typeName) +
                     " position: " + std::to_string(position));
  return entries[static_cast<std::size_t>(position)].value;
}

// The enumerator's own name ("telegram"), as texts shown to the user spell it.
template <MappedEnum E>
QString enumName(E value) {
  const auto name = detail::entryOf(value).name;
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// "MessengerId.telegram", for logs.
template <MappedEnum E>
QString logName(E value) {
  const auto typeName = EnumTraits<E>::typeName;
  return QString::fromLatin1(typeName.data(), static_cast<qsizetype>(typeName.size())) + u'.' +
         enumName(value);
}

}  // namespace lumra::core

// Mapped enumerations travel in JSON by their stored forms.
namespace nlohmann {
template <lumra::core::MappedEnum E>
struct adl_serializer<E> {
  static void to_json(json& j, E value) { j = lumra::core::storedForm(value).toStdString(); }
  static void from_json(const json& j, E& value) {
    if (!j.is_string())
      throw lumra::core::FormatError(
          "Unknown " + std::string(lumra::core::EnumTraits<E>::typeName) + " value " + j.dump());
    value = lumra::core::fromStoredForm<E>(std::string_view(j.get_ref<const std::string&>()));
  }
};
}  // namespace nlohmann
