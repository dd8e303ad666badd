#include "conversation/attachments/video_surface.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

#include "core/ui/painting.h"

namespace lumra::conversation {

VideoSurface::VideoSurface(const QString& path, qreal clipRadius, QWidget* parent, Sound sound)
    : QWidget(parent), _player(new QMediaPlayer(this)), _clipRadius(clipRadius) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* sink = new QVideoSink(_player);
  if (sound == Sound::on) _player->setAudioOutput(new QAudioOutput(_player));
  _player->setVideoSink(sink);
  _player->setLoops(1);
  connect(sink, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
    const bool first = _frame.isNull();
    QImage image = frame.toImage();
    if (image.isNull()) return;
    _frame = std::move(image);
    update();
    if (first) Q_EMIT firstFrame();
  });
  _player->setSource(QUrl::fromLocalFile(path));
}

// Released with the view: a video playing stops when its row goes.
VideoSurface::~VideoSurface() {
  // The sink hands over a last frame as the player stops, and again as the player goes with the
  // children, after this view's members: neither may reach them.
  _player->videoSink()->disconnect(this);
  _player->disconnect(this);
  _player->stop();
}

void VideoSurface::paintEvent(QPaintEvent*) {
  if (_frame.isNull()) return;
  QPainter painter(this);
  core::ui::paintCover(painter, QRectF(rect()), _frame, _clipRadius);
}

}  // namespace lumra::conversation
