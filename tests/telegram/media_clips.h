#pragma once

#include <QSize>
#include <QString>

namespace lumra::testing {

// An uncompressed AVI of `frames` grey frames at `fps`.
void writeAviClip(const QString& path, QSize size, int frames, int fps);
// Half a second of silent 16-bit PCM, with INFO title and artist tags when given.
void writeWavClip(const QString& path, const QString& title = {}, const QString& artist = {});

}  // namespace lumra::testing
