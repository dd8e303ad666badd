#pragma once

#include <QString>
#include <any>
#include <functional>
#include <utility>

#include "core/errors.h"
#include "core/ids/unified_object_id.h"

namespace lumra::core {

// The process-wide registry of id kinds that turns a text form back into a typed id.
// Registered kinds stay for the life of the process; registering a kind again replaces it.
class UnifiedObjectIdMapper {
 public:
  using Decoder = std::function<std::any(const QString& nativeText)>;
  using Factory = std::function<UnifiedObjectId(const std::any& nativeValue)>;

  // The factory is only ever called with what the decoder returned; a decoder returning
  // another type than `Native` makes the factory throw TypeError.
  template <typename Native>
  static void registerKind(const QString& identifier,
                           std::function<UnifiedObjectId(Native)> factory,
                           std::function<Native(const QString&)> decoder) {
    store(
        identifier,
        [identifier, factory = std::move(factory)](const std::any& native) {
          const auto* typed = std::any_cast<Native>(&native);
          if (!typed)
            throw TypeError("Native value of " + identifier.toStdString() + " has the wrong type");
          return factory(*typed);
        },
        [decoder = std::move(decoder)](const QString& text) { return std::any(decoder(text)); });
  }

  // Registers an id class with its own kind, constructor and decoder.
  template <ObjectIdClass Id>
  static void registerKind() {
    using Native = typename Id::NativeType;
    registerKind<Native>(
        QString::fromLatin1(Id::kIdentifier),
        [](Native native) -> UnifiedObjectId { return Id(std::move(native)); },
        [](const QString& text) { return Id::nativeFromString(text); });
  }

  // Splits at the first "-" into kind and encoded native text; FormatError "Invalid value
  // format" without one, UnimplementedError "Decoder for <kind> is not registered" for an
  // unknown kind; failures of the decoding and of the kind's decoder propagate.
  static UnifiedObjectId fromValue(const QString& value);

 private:
  static void store(const QString& identifier, Factory factory, Decoder decoder);
};

}  // namespace lumra::core
