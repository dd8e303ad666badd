#pragma once

#include <QHashFunctions>
#include <QString>
#include <concepts>
#include <cstddef>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <utility>

#include "core/chat_model/enums.h"
#include "core/errors.h"

namespace lumra::core {

// The typed id of any dialog, message or account: a kind, the messenger's own native value
// and one text form `value` (kind + "-" + encoded native text) that serves as the key
// everywhere. Copies share one immutable body, so an id keeps its kind when held as a plain
// UnifiedObjectId and can be turned back into its class with as<Id>(). The body keeps the
// hash of `value`, so tables re-key their entries without reading the text again.
class UnifiedObjectId {
 public:
  const QString& value() const { return _body->value; }
  QString identifier() const { return _body->identifier(); }
  MessengerId messengerId() const { return _body->messengerId(); }
  QString toNativeValueString() const { return _body->toNativeValueString(); }

  friend bool operator==(const UnifiedObjectId& a, const UnifiedObjectId& b) {
    return a._body == b._body || (a._body->hash == b._body->hash && a.value() == b.value());
  }
  friend size_t qHash(const UnifiedObjectId& id, size_t seed = 0) noexcept {
    return qHash(id._body->hash, seed);
  }

  // Parses a text form with the registered kinds (see UnifiedObjectIdMapper::fromValue);
  // TypeError when the parsed id is not an `Id`.
  template <typename Id = UnifiedObjectId>
  static Id fromValue(const QString& value);

  template <typename Id>
  bool is() const;

  // This id as the class of its kind; TypeError when it belongs to another class.
  template <typename Id>
  Id as() const;

 protected:
  class Body {
   public:
    virtual ~Body() = default;
    virtual QString identifier() const = 0;
    virtual MessengerId messengerId() const = 0;
    virtual QString toNativeValueString() const = 0;
    QString value;
    size_t hash = 0;  // of `value`
  };

  explicit UnifiedObjectId(std::shared_ptr<const Body> body) : _body(std::move(body)) {}

  // identifier + "-" + the native text as a URI query component.
  static QString toValue(const QString& identifier, const QString& nativeText);

  std::shared_ptr<const Body> _body;

 private:
  static UnifiedObjectId parse(const QString& value);
};

// Base of every id class. `Derived` describes its kind with
//   static constexpr const char* kIdentifier;        lower-case, without "-"
//   static constexpr MessengerId kMessengerId;
//   static QString nativeToString(const Native&);
//   static Native nativeFromString(const QString&);  the decoder its owner registers
// and inherits the constructors (`using ObjectId::ObjectId;`).
template <typename Derived, typename Native>
class ObjectId : public UnifiedObjectId {
 public:
  using NativeType = Native;

  explicit ObjectId(Native nativeValue)
      : UnifiedObjectId(std::make_shared<const TypedBody>(std::move(nativeValue))) {}

  const Native& nativeValue() const { return static_cast<const TypedBody&>(*_body).nativeValue; }

 private:
  friend class UnifiedObjectId;

  struct TypedBody final : Body {
    explicit TypedBody(Native native) : nativeValue(std::move(native)) {
      value = toValue(identifier(), toNativeValueString());
      hash = qHash(value);
    }
    QString identifier() const override { return QString::fromLatin1(Derived::kIdentifier); }
    MessengerId messengerId() const override { return Derived::kMessengerId; }
    QString toNativeValueString() const override { return Derived::nativeToString(nativeValue); }
    const Native nativeValue;
  };

  explicit ObjectId(std::shared_ptr<const TypedBody> body) : UnifiedObjectId(std::move(body)) {}
};

template <typename Id>
bool UnifiedObjectId::is() const {
  if constexpr (std::same_as<Id, UnifiedObjectId>) {
    return true;
  } else {
    return dynamic_cast<const typename Id::TypedBody*>(_body.get()) != nullptr;
  }
}

template <typename Id>
Id UnifiedObjectId::as() const {
  if constexpr (std::same_as<Id, UnifiedObjectId>) {
    return *this;
  } else {
    auto body = std::dynamic_pointer_cast<const typename Id::TypedBody>(_body);
    if (!body)
      throw TypeError("Id " + value().toStdString() + " is not a " + Id::kIdentifier + " id");
    return Id(std::move(body));
  }
}

template <typename Id>
Id UnifiedObjectId::fromValue(const QString& value) {
  return parse(value).as<Id>();
}

template <typename Id>
concept ObjectIdClass = std::derived_from<Id, UnifiedObjectId>;

}  // namespace lumra::core

template <lumra::core::ObjectIdClass Id>
struct std::hash<Id> {
  size_t operator()(const Id& id) const noexcept {
    return qHash(static_cast<const lumra::core::UnifiedObjectId&>(id));
  }
};

// Ids travel in JSON as their text form.
namespace nlohmann {
template <lumra::core::ObjectIdClass Id>
struct adl_serializer<Id> {
  static void to_json(json& j, const Id& id) { j = id.value().toStdString(); }
  static Id from_json(const json& j) {
    if (!j.is_string()) throw lumra::core::FormatError("Invalid value format");
    return lumra::core::UnifiedObjectId::fromValue<Id>(
        QString::fromStdString(j.get_ref<const std::string&>()));
  }
};
}  // namespace nlohmann
