#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace lumra::testing {

// `image` as the bytes of a PNG file, 8 bits a channel, with alpha only when it has any; empty
// when it cannot be encoded.
QByteArray pngBytes(const QImage& image);
// Writes `image` as a PNG file at `path`; false when it cannot.
bool savePng(const QImage& image, const QString& path);

}  // namespace lumra::testing
