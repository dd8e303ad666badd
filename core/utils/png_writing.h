#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace lumra::core {

// Pictures written without Qt's image writer, which loads every image plugin on the machine into
// the process for the first picture it writes.

// `image` as the bytes of a PNG file, 8 bits a channel, with alpha only when it has any; empty
// when it cannot be encoded.
QByteArray pngBytes(const QImage& image);
// Writes `image` as a PNG file at `path`; false when it cannot.
bool savePng(const QImage& image, const QString& path);

}  // namespace lumra::core
