#pragma once

#include <QByteArray>

#include "platform/update_framework.h"

namespace lumra::platform {

// Reads an appcast (RSS with one <item> per release, the file in its <enclosure>). The version
// is the enclosure's or the item's "version" (any namespace), else its "shortVersionString".
// Throws std::runtime_error on malformed XML.
Appcast parseAppcast(const QByteArray& xml);

}  // namespace lumra::platform
