#pragma once

#include <QString>

#include "core/ids/unified_object_id.h"

namespace lumra::core {

// Names what exists in no messenger yet: messages being sent, locally scheduled messages.
class TemporaryObjectId : public ObjectId<TemporaryObjectId, QString> {
 public:
  static constexpr const char* kIdentifier = "temporary";
  static constexpr MessengerId kMessengerId = MessengerId::unknown;
  static QString nativeToString(const QString& text) { return text; }
  static QString nativeFromString(const QString& text) { return text; }

  using ObjectId::ObjectId;

  // A new id over a random version 4 UUID in its 36-character form.
  static TemporaryObjectId generate();
};

}  // namespace lumra::core
