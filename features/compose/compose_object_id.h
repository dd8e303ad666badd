#pragma once

#include <QString>
#include <QtGlobal>

#include "core/ids/unified_object_id.h"

namespace lumra::features {

// A compose chat, by the row id of its stored state; the signed-in scope registers the kind.
class ComposeObjectId : public core::ObjectId<ComposeObjectId, qint64> {
 public:
  static constexpr const char* kIdentifier = "compose";
  static constexpr core::MessengerId kMessengerId = core::MessengerId::unknown;
  static QString nativeToString(qint64 id) { return QString::number(id); }
  // Decimal only; anything else throws FormatError.
  static qint64 nativeFromString(const QString& text);

  using ObjectId::ObjectId;
};

}  // namespace lumra::features
