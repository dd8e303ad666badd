#pragma once

#include <QString>
#include <optional>

namespace lumra::whatsapp {

// A name that came from another person's device or the page, reduced to its last path
// component (either separator); none when that is empty, "." or "..".
std::optional<QString> safeFileName(const QString& name);

}  // namespace lumra::whatsapp
