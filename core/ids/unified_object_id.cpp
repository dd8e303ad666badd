#include "core/ids/unified_object_id.h"

#include "core/ids/query_component.h"
#include "core/ids/unified_object_id_mapper.h"

namespace lumra::core {

QString UnifiedObjectId::toValue(const QString& identifier, const QString& nativeText) {
  return identifier + u'-' + encodeQueryComponent(nativeText);
}

UnifiedObjectId UnifiedObjectId::parse(const QString& value) {
  return UnifiedObjectIdMapper::fromValue(value);
}

}  // namespace lumra::core
