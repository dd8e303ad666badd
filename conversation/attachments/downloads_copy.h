#pragma once

#include <QString>

namespace lumra::conversation {

// Copies the file at `path` into `folder` (made when missing) under the last component of
// `path`, never over a file already there: "name.ext" is taken as "name (1).ext", then
// "name (2).ext" and so on. Returns the copy's path, or an empty text when `path` is no file
// or the copy failed. Blocking: run it off the GUI thread.
QString copyIntoFolder(const QString& path, const QString& folder);

}  // namespace lumra::conversation
