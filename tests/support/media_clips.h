#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

namespace lumra::testing {

// An uncompressed AVI of `frames` grey frames at `fps`.
void writeAviClip(const QString& path, QSize size, int frames, int fps);
// `seconds` of silent 16-bit PCM, with INFO title and artist tags when given.
void writeWavClip(const QString& path, const QString& title = {}, const QString& artist = {},
                  double seconds = 0.5);
// `bytes` compressed as a gzip stream.
QByteArray gzipped(const QByteArray& bytes);
// An animated TGS sticker: a turning yellow star, gzip-compressed Lottie.
void writeTgsSticker(const QString& path);
// Encodes what the GStreamer `pipeline` (elements and their properties, one per entry, linked by
// "!") produces into `path`, as a camera or a phone would write it.
void encodeClip(const QString& path, const QStringList& pipeline);

}  // namespace lumra::testing
