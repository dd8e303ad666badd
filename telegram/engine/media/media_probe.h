#pragma once

#include <QCoroTask>
#include <QSize>
#include <QString>
#include <optional>

namespace lumra::telegram {

// The pixel size of an image file: nothing when reading or decoding it fails, an empty size
// when no decoder here knows its format.
QCoro::Task<std::optional<QSize>> readImageSize(QString path);

// What the media player learns of a file once it has loaded it.
struct PlayerProbe {
  qint64 durationMs = 0;
  QSize videoSize;
  QString title;
  QString artist;
};

// Opens the file in a media player and releases it again; nothing when the player cannot
// load the file.
QCoro::Task<std::optional<PlayerProbe>> probeWithPlayer(QString path);

}  // namespace lumra::telegram
