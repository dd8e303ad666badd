#include "core/chat_model/string_extension.h"

namespace lumra::core {

QString capitalize(const QString& text) {
  if (text.isEmpty()) return text;
  // A character outside the basic plane takes two code units.
  const qsizetype first = text.at(0).isHighSurrogate() && text.size() > 1 ? 2 : 1;
  return text.left(first).toUpper() + text.mid(first).toLower();
}

}  // namespace lumra::core
