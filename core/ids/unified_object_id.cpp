#include "core/ids/unified_object_id.h"

#include "core/ids/query_component.h"
#include "core/ids/unified_object_id_mapper.h"

namespace lumra::core {

QString UnifiedObjectId::toValue(const QString& identifier, const QString& nativeText) {
  // Exactly sized: every id of every dialog and message holds one, and concatenation would
  // leave twice the room.
  const QString encoded = encodeQueryComponent(nativeText);
  QString value;
  value.reserve(identifier.size() + 1 + encoded.size());
  value.append(identifier).append(u'-').append(encoded);
  return value;
}

UnifiedObjectId UnifiedObjectId::parse(const QString& value) {
  return UnifiedObjectIdMapper::fromValue(value);
}

}  // namespace lumra::core
