#include "telegram/engine/media/media_probe.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QAudioOutput>
#include <QFileInfo>
#include <QImageReader>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>
#include <QtConcurrent>
#include <memory>

#include "core/utils/image_reading.h"

namespace lumra::telegram {
namespace {

// A player that never settles on a file counts as failing to load it.
constexpr std::chrono::seconds kLoadDeadline{15};

std::optional<QSize> decodeImageSize(const QString& path) {
  QImageReader reader(path);
  core::nameImageFormat(reader);
  const QImage image = reader.read();
  if (!image.isNull()) return image.size();
  const QByteArray suffix = QFileInfo(path).suffix().toLower().toLatin1();
  const bool known = QImageReader::supportedImageFormats().contains(suffix);
  if (reader.error() == QImageReader::UnsupportedFormatError && !known && QFileInfo(path).isReadable())
    return QSize();
  return std::nullopt;
}

struct DeleteLater {
  void operator()(QObject* object) const { object->deleteLater(); }
};

bool settled(QMediaPlayer::MediaStatus status) {
  return status == QMediaPlayer::LoadedMedia || status == QMediaPlayer::BufferedMedia ||
         status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia;
}

}  // namespace

QCoro::Task<std::optional<QSize>> readImageSize(QString path) {
  // Each co_await stands alone in its statement: g++ 12 mishandles temporaries inside
  // larger co_await expressions.
  auto decoding = QtConcurrent::run(&decodeImageSize, path);
  const std::optional<QSize> size = co_await decoding;
  co_return size;
}

QCoro::Task<std::optional<PlayerProbe>> probeWithPlayer(QString path) {
  // Released on every way out, also when loading fails; later, since this may resume from
  // inside the player's own signal.
  const std::unique_ptr<QMediaPlayer, DeleteLater> player(new QMediaPlayer);
  // Without an audio output the player never links an audio stream and reads no tags; it
  // is only loaded, never played.
  auto* output = new QAudioOutput(player.get());
  output->setMuted(true);
  player->setAudioOutput(output);
  player->setSource(QUrl::fromLocalFile(path));
  while (!settled(player->mediaStatus()) && player->error() == QMediaPlayer::NoError) {
    auto changing = qCoro(player.get(), &QMediaPlayer::mediaStatusChanged,
                          std::chrono::milliseconds(kLoadDeadline));
    const auto changed = co_await changing;
    if (!changed) co_return std::nullopt;
  }
  if (player->mediaStatus() == QMediaPlayer::InvalidMedia || player->error() != QMediaPlayer::NoError)
    co_return std::nullopt;
  const QMediaMetaData meta = player->metaData();
  co_return PlayerProbe{player->duration(), meta.value(QMediaMetaData::Resolution).toSize(),
                        meta.stringValue(QMediaMetaData::Title),
                        meta.stringValue(QMediaMetaData::ContributingArtist)};
}

}  // namespace lumra::telegram
