#pragma once

#include <QString>

#include "inbox/command_bar/bar_command.h"

namespace lumra::inbox {

// Whether the title and alternative titles, joined with blanks, contain `text`, ignoring case.
// Empty text matches every command.
bool commandMatches(const BarCommand& command, const QString& text);

// The text of a command's row: the first of its title and alternative titles that contains
// `text`, ignoring case, else the title.
QString commandRowText(const BarCommand& command, const QString& text);

}  // namespace lumra::inbox
