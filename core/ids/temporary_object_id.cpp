/*
 * Draws a new random id on each call, asking no messenger.
 */
#include "core/ids/temporary_object_id.h"

#include <QUuid>

namespace lumra::core {

TemporaryObjectId TemporaryObjectId::generate() {
  return TemporaryObjectId(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

}  // namespace lumra::core
