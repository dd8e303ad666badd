/*
 * Stores each entry as one string, then publishes the updated list.
 */
#include "core/logging/cached_output.h"

namespace lumra::core {

void CachedOutput::output(const QStringList& lines) {
  _entries.push_back(lines.join('\n'));
  _stream.add(_entries);
}

}  // namespace lumra::core
