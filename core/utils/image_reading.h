#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace lumra::core {

// Names the format of `reader`'s picture from its first bytes when it is one of the common
// kinds (PNG, JPEG, GIF, BMP, WebP). Left to find the format itself, the reader loads every
// image plugin on the system to ask each one, even for a ".png" file; told the format, it uses
// its own decoder or that one plugin. Other pictures are left to the reader.
void nameImageFormat(QImageReader& reader);

// The picture in the file at `path` or in `data`, its format named as above; null when it is
// no picture.
QImage readImage(const QString& path);
QImage decodeImage(const QByteArray& data);

}  // namespace lumra::core
