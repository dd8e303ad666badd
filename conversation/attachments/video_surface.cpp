#include "conversation/attachments/video_surface.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace lumra::conversation {

VideoSurface::VideoSurface(const QString& path, qreal clipRadius, QWidget* parent)
    : QWidget(parent), _player(new QMediaPlayer(this)), _clipRadius(clipRadius) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* sink = new QVideoSink(_player);
  _player->setAudioOutput(new QAudioOutput(_player));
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
  _player->disconnect(this);
  _player->stop();
}

void VideoSurface::paintEvent(QPaintEvent*) {
  if (_frame.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), _clipRadius, _clipRadius);
  painter.setClipPath(clip);
  // Cover the box, cutting what overflows at the sides.
  const QSizeF drawn = QSizeF(_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
  const QRectF target(QPointF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2),
                      drawn);
  painter.drawImage(target, _frame);
}

}  // namespace lumra::conversation
