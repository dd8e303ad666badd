#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <concepts>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "core/errors.h"
#include "core/json_support.h"
#include "whatsapp/models/custom_date_time_mapper.h"
#include "whatsapp/models/whatsapp_enums.h"

namespace lumra::whatsapp {

// A page object that does not make the record: names the record, the field and the cause
// ("ChatModel.lastMessage: MessageModel.id: missing").
class DecodeError : public core::FormatError {
 public:
  using core::FormatError::FormatError;
};

template <typename T>
concept DecodableRecord = requires(const nlohmann::json& map) {
  { T::fromMap(map) } -> std::same_as<T>;
};

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};

// One value of a field, of exactly the field's type: no number or text conversions.
template <typename T>
T decodeValue(const nlohmann::json& value) {
  if constexpr (std::is_same_v<T, nlohmann::json>) {
    return value;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!value.is_boolean())
      throw core::TypeError(std::string("expected a bool, got ") + value.type_name());
    return value.get<bool>();
  } else if constexpr (std::is_same_v<T, qint64>) {
    if (!value.is_number_integer())
      throw core::TypeError(std::string("expected an integer, got ") + value.type_name());
    return value.get<qint64>();
  } else if constexpr (std::is_same_v<T, QDateTime>) {
    return CustomDateTimeMapper::decode(value);
  } else if constexpr (std::is_same_v<T, QStringList>) {
    if (!value.is_array())
      throw core::TypeError(std::string("expected a list, got ") + value.type_name());
    QStringList list;
    for (const auto& element : value) list.append(element.get<QString>());
    return list;
  } else if constexpr (IsVector<T>::value) {
    if (!value.is_array())
      throw core::TypeError(std::string("expected a list, got ") + value.type_name());
    T list;
    for (std::size_t i = 0; i < value.size(); ++i) {
      try {
        list.push_back(decodeValue<typename T::value_type>(value[i]));
      } catch (const core::Error& error) {
        throw DecodeError("[" + std::to_string(i) + "]: " + error.what());
      }
    }
    return list;
  } else if constexpr (DecodableRecord<T>) {
    return T::fromMap(value);
  } else {
    // QString and the enumerations, through their strict serializers.
    return value.get<T>();
  }
}

// Reads one record's fields from a page object; keys it is not asked for are ignored.
class FieldReader {
 public:
  // DecodeError when `object` is not a map.
  FieldReader(const nlohmann::json& object, const char* record);

  // Absent or null fails.
  template <typename T>
  T required(const char* key) const {
    return field(key, [&] {
      const auto& value = raw(key);
      if (value.is_null()) throw DecodeError("missing");
      return decodeValue<T>(value);
    });
  }

  // Absent or null gives none.
  template <typename T>
  std::optional<T> optional(const char* key) const {
    return field(key, [&]() -> std::optional<T> {
      const auto& value = raw(key);
      if (value.is_null()) return std::nullopt;
      return decodeValue<T>(value);
    });
  }

  // Absent or null gives `fallback`.
  template <typename T>
  T orDefault(const char* key, T fallback) const {
    return optional<T>(key).value_or(std::move(fallback));
  }

  // A hook turns the raw value (null when absent) into the value decoded as required.
  template <typename T, typename Hook>
  T required(const char* key, Hook hook) const {
    return field(key, [&] {
      const auto value = hook(raw(key));
      if (value.is_null()) throw DecodeError("missing");
      return decodeValue<T>(value);
    });
  }

  template <typename T, typename Hook>
  std::optional<T> optional(const char* key, Hook hook) const {
    return field(key, [&]() -> std::optional<T> {
      const auto value = hook(raw(key));
      if (value.is_null()) return std::nullopt;
      return decodeValue<T>(value);
    });
  }

  // A field read by its own decoder in place of its type's.
  template <typename Decode>
  auto optionalWith(const char* key, Decode decode) const
      -> std::optional<std::invoke_result_t<Decode, const nlohmann::json&>> {
    return field(key, [&]() -> std::optional<std::invoke_result_t<Decode, const nlohmann::json&>> {
      const auto& value = raw(key);
      if (value.is_null()) return std::nullopt;
      return decode(value);
    });
  }

 private:
  const nlohmann::json& raw(const char* key) const;

  template <typename Read>
  auto field(const char* key, Read read) const -> decltype(read()) {
    try {
      return read();
    } catch (const core::Error& error) {
      throw DecodeError(std::string(record_) + "." + key + ": " + error.what());
    }
  }

  const nlohmann::json& object_;
  const char* record_;
};

}  // namespace lumra::whatsapp
