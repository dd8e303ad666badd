#pragma once

#include <QString>

namespace lumra::core {

// First character in upper case, the rest in lower case; the empty text stays empty.
QString capitalize(const QString& text);

}  // namespace lumra::core
