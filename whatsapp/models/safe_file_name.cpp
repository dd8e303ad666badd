/*
 * Cuts a name at both separators in turn: "a/b\c.txt" gives "c.txt", and "a/" gives none.
 */
#include "whatsapp/models/safe_file_name.h"

namespace lumra::whatsapp {

std::optional<QString> safeFileName(const QString& name) {
  const auto component = name.section(u'/', -1).section(u'\\', -1);
  if (component.isEmpty() || component == u"." || component == u"..") return std::nullopt;
  return component;
}

}  // namespace lumra::whatsapp
