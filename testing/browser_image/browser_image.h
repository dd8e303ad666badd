#pragma once

#include <QByteArray>
#include <QString>

namespace lumra::testing {

// The browser executable inside an installed or imaged app folder.
inline constexpr auto kChromiumExecutable = "Chromium.app/Contents/MacOS/Chromium";
// What stands in for the downloaded browser: a script that runs the system's Chromium.
inline constexpr auto kChromiumWrapper = "#!/bin/sh\nexec /usr/bin/chromium \"$@\"\n";

// Writes the wrapper as an executable at `path`, creating its folders.
void writeChromiumWrapper(const QString& path);

// A browser disk image as the disk-image stand-in reads it: a tarball built in `scratchFolder`,
// holding the app with the wrapper when `withApp`, padded so that it arrives in several chunks.
// Answers the tarball's path.
QString writeChromiumImage(const QString& scratchFolder, bool withApp = true);
// The bytes of such an image.
QByteArray chromiumImage(const QString& scratchFolder, bool withApp = true);

}  // namespace lumra::testing
