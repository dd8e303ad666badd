/*
 * Layers a placeholder, a video surface and a row of controls in one box of fixed size. The
 * constructor builds the controls first and calls setPath last, since that ends in
 * refreshControls, which writes to the button and the time label. Each new path gets a new
 * surface, kept hidden until its first frame replaces the placeholder. From then on clicks drive
 * the player, and the player's signals, not the clicks, update the controls.
 */
#include "conversation/attachments/video_attachment.h"

#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QPainterPath>
#include <QStackedLayout>

#include "conversation/attachments/video_surface.h"
#include "conversation/attachments/voice_time_widget.h"
#include "core/assets/bootstrap_icons.h"
#include "core/ui/button.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr int kVideoRadius = 8;
constexpr int kControlsInset = 6;
}  // namespace

// A widget hinting 100 by 40 in a box of 300 by 200 lands at (100, 80). One without a valid hint,
// such as a plain widget with no layout, fills the box.
void centreIn(QWidget& widget, QSize box) {
  const QSize hint = widget.sizeHint();
  const QSize size = hint.isValid() ? hint.boundedTo(box) : box;
  widget.setGeometry(
      QRect(QPoint((box.width() - size.width()) / 2, (box.height() - size.height()) / 2), size));
}

VideoAttachment::VideoAttachment(QString path, QWidget* placeholder, qreal aspectRatio,
                                 int maxHeight, std::optional<int> maxWidth, QWidget* parent)
    : QWidget(parent),
      _placeholder(placeholder),
      _aspectRatio(aspectRatio),
      _maxHeight(maxHeight),
      _maxWidth(maxWidth),
      _controls(new QWidget(this)) {
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  _placeholder->setParent(this);
  _play = core::ui::glyphButton("play-fill", core::ui::ButtonVariant::secondary,
                                core::ui::iconButtonExtent() * 3 / 4, _controls);
  _time = new VoiceTimeWidget(std::chrono::milliseconds(0), _controls);
  auto* controls = new QHBoxLayout(_controls);
  controls->setContentsMargins(kControlsInset, kControlsInset, kControlsInset, kControlsInset);
  controls->addWidget(_play, 0, Qt::AlignBottom);
  controls->addWidget(_time, 0, Qt::AlignBottom);
  controls->addStretch(1);
  connect(_play, &QAbstractButton::clicked, this, [this] {
    if (!_surface) return;
    auto& player = _surface->player();
    if (player.playbackState() == QMediaPlayer::PlayingState)
      player.pause();
    else
      player.play();
  });
  setPath(path);
}

QSize VideoAttachment::sizeHint() const {
  // With a height limit of 400 and a ratio of 1.5 the box is 600 by 400; a width limit of 300
  // makes it 300 by 200. The ratio must be above zero, as the height is divided by it.
  qreal width = _maxHeight * _aspectRatio;
  if (_maxWidth) width = std::min<qreal>(width, *_maxWidth);
  return QSizeF(width, width / _aspectRatio).toSize();
}

void VideoAttachment::setPath(const QString& path) {
  // The surface is tested too because the stored path starts empty: a first call with an empty
  // path must still create one.
  if (_surface && path == _path) return;
  _path = path;
  // Deleting the old surface stops its player and drops the connections made from both, so no late
  // signal of the previous file gets here.
  delete _surface;
  _surface = new VideoSurface(path, kVideoRadius, this);
  _surface->hide();
  auto& player = _surface->player();
  connect(_surface, &VideoSurface::firstFrame, this, [this] {
    _surface->show();
    _placeholder->hide();
    _controls->raise();
  });
  connect(&player, &QMediaPlayer::playbackStateChanged, this, &VideoAttachment::refreshControls);
  connect(&player, &QMediaPlayer::positionChanged, this, &VideoAttachment::refreshControls);
  connect(&player, &QMediaPlayer::durationChanged, this, &VideoAttachment::refreshControls);
  _placeholder->show();
  const QSize size = sizeHint();
  setFixedSize(size);
  _surface->setGeometry(QRect(QPoint(0, 0), size));
  _controls->setGeometry(QRect(QPoint(0, 0), size));
  centreIn(*_placeholder, size);
  // The surface rounds only its own frame; the mask cuts the placeholder and the controls to the
  // same corners.
  QPainterPath corners;
  corners.addRoundedRect(QRectF(0, 0, size.width(), size.height()), kVideoRadius, kVideoRadius);
  setMask(QRegion(corners.toFillPolygon().toPolygon()));
  // A child created later lies above its older siblings, so the new surface would otherwise cover
  // the controls.
  _controls->raise();
  refreshControls();
}

void VideoAttachment::refreshControls() {
  if (!_surface) return;
  const auto& player = _surface->player();
  const bool playing = player.playbackState() == QMediaPlayer::PlayingState;
  _play->setText(core::BootstrapIcons::app().glyph(playing ? "pause-fill" : "play-fill"));
  // The position while it plays or is paused, the length at rest.
  const qint64 shown =
      player.playbackState() == QMediaPlayer::StoppedState ? player.duration() : player.position();
  // A clip of 12 seconds paused at 5 shows 5, and 12 again once it has stopped.
  _time->setDuration(std::chrono::milliseconds(shown));
}

}  // namespace lumra::conversation
