#include "platform/video_thumbnails/multimedia_video_thumbnails.h"

#include <QCoroSignal>
#include <QImage>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

#include "core/utils/delete_later.h"

namespace lumra::platform {
namespace {

// A video whose first frame has not come by then counts as one without a still.
constexpr std::chrono::seconds kFrameDeadline{15};

// Plays a video muted until its first frame, or until the player gives up on the file.
class FirstFrame : public QObject {
  Q_OBJECT

 public:
  explicit FirstFrame(const QString& path) {
    _player.setVideoSink(&_sink);
    connect(&_sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
      if (!_still.isNull() || !frame.isValid()) return;
      _still = frame.toImage();
      if (!_still.isNull()) end();
    });
    connect(&_player, &QMediaPlayer::errorOccurred, this, &FirstFrame::end);
    connect(&_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
              if (status == QMediaPlayer::InvalidMedia || status == QMediaPlayer::EndOfMedia) end();
            });
    _player.setSource(QUrl::fromLocalFile(path));
    _player.play();
  }

  // The player hands its sink a last frame while it is destroyed, after `_still` already went.
  ~FirstFrame() override {
    _sink.disconnect(this);
    _player.disconnect(this);
  }

  bool over() const { return _over; }
  const QImage& still() const { return _still; }

 Q_SIGNALS:
  void ended();

 private:
  void end() {
    if (std::exchange(_over, true)) return;
    _player.stop();
    Q_EMIT ended();
  }

  // The player goes first: it must not outlive its sink.
  QVideoSink _sink;
  QMediaPlayer _player;
  QImage _still;
  bool _over = false;
};

}  // namespace

QCoro::Task<bool> MultimediaVideoThumbnails::generate(Request request) {
  // Released later on every way out: this may resume from inside the player's own signal.
  const core::LaterPtr<FirstFrame> playing(new FirstFrame(request.videoPath));
  if (!playing->over()) {
    auto ending =
        qCoro(playing.get(), &FirstFrame::ended, std::chrono::milliseconds(kFrameDeadline));
    co_await ending;
  }
  if (playing->still().isNull()) co_return false;
  const QImage scaled = playing->still().scaled(request.width, request.height, Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation);
  co_return scaled.save(request.destinationPath, request.format.toLatin1().constData(),
                        request.quality);
}

}  // namespace lumra::platform

#include "multimedia_video_thumbnails.moc"
