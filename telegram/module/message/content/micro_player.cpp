/*
 * Plays a muted clip under a layer that follows the media player's state. The player's signals
 * drive refreshOverlay(), which switches between bare clip, play icon and spinner. Each show event
 * reconnects the scroll bars of the enclosing scroll areas to checkVisibility(), which pauses a
 * clip scrolled mostly out of sight.
 */
#include "telegram/module/message/content/micro_player.h"

#include <QAbstractScrollArea>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include "conversation/attachments/video_surface.h"
#include "core/ui/button.h"
#include "core/ui/progress_indicator.h"

namespace lumra::telegram {

namespace {

constexpr int kSpinnerSize = 24;
constexpr qreal kShadeOpacity = 0.7;

// The dark layer over a clip at rest; taps go through to the player.
class Shade final : public QWidget {
 public:
  explicit Shade(QWidget* parent) : QWidget(parent) {
    // The attribute covers child widgets too, so the play button on this layer gets no press of
    // its own.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * kShadeOpacity)));
  }
};

}  // namespace

// Members are initialised in the order the class declares them: the surface reads `_path`, and the
// spinner and button take `_overlay` as parent, so both must stay declared ahead of their users.
MicroPlayer::MicroPlayer(QString path, qreal radius, QWidget* parent)
    : QWidget(parent),
      _path(std::move(path)),
      _surface(new conversation::VideoSurface(_path, radius, this,
                                              conversation::VideoSurface::Sound::off)),
      _overlay(new Shade(this)),
      _spinner(new core::ui::ProgressIndicator(kSpinnerSize, _overlay)),
      _play(core::ui::glyphButton("play-fill", core::ui::ButtonVariant::ghost,
                                  core::ui::iconButtonExtent(), _overlay)) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  _spinner->resize(_spinner->sizeHint());
  auto& player = _surface->player();
  player.setLoops(1);
  // Both signals are needed: the layer depends on the playback state, the choice of spinner or
  // icon on the media status.
  connect(&player, &QMediaPlayer::playbackStateChanged, this, &MicroPlayer::refreshOverlay);
  connect(&player, &QMediaPlayer::mediaStatusChanged, this, &MicroPlayer::refreshOverlay);
  refreshOverlay();
}

MicroPlayer::~MicroPlayer() {
  for (const auto& connection : _watch) disconnect(connection);
  // The surface stops its player as it goes, after this part of the object is gone.
  _surface->player().disconnect(this);
}

bool MicroPlayer::isPlaying() const {
  return _surface->player().playbackState() == QMediaPlayer::PlayingState;
}

void MicroPlayer::refreshOverlay() {
  const auto status = _surface->player().mediaStatus();
  const bool buffering = status == QMediaPlayer::LoadingMedia ||
                         status == QMediaPlayer::BufferingMedia ||
                         status == QMediaPlayer::StalledMedia;
  // While the clip plays the whole layer is hidden, and the spinner with it, whatever the media
  // status.
  _overlay->setVisible(!isPlaying());
  _spinner->setVisible(buffering);
  _play->setVisible(!buffering);
  _overlay->raise();
}

void MicroPlayer::resizeEvent(QResizeEvent*) {
  _surface->setGeometry(rect());
  _overlay->setGeometry(rect());
  conversation::centreIn(*_spinner, size());
  conversation::centreIn(*_play, size());
}

void MicroPlayer::mousePressEvent(QMouseEvent* event) {
  // Accepted even while playing, so the press does not travel on to the parent widgets. A paused
  // clip resumes where it was; a finished one starts over.
  event->accept();
  if (!isPlaying()) _surface->player().play();
}

void MicroPlayer::showEvent(QShowEvent*) {
  watchVisibility();
}

// Made anew whenever the player shows again, as it may sit in another scroll area now.
void MicroPlayer::watchVisibility() {
  for (const auto& connection : _watch) disconnect(connection);
  _watch.clear();
  // Goes all the way up, since with nested scroll areas moving any of them can hide the clip.
  for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(ancestor);
    if (!area) continue;
    for (auto* bar : {area->verticalScrollBar(), area->horizontalScrollBar()})
      _watch << connect(bar, &QScrollBar::valueChanged, this, &MicroPlayer::checkVisibility);
  }
}

void MicroPlayer::checkVisibility() {
  // The bound itself still plays: of a 200 by 200 clip, 60 visible rows give 0.3 and go on, 59
  // give 0.295 and pause.
  if (isPlaying() && visibleFraction() < kMinVisibleFraction) _surface->player().pause();
}

qreal MicroPlayer::visibleFraction() const {
  const qreal area = qreal(width()) * height();
  if (area <= 0) return 0;
  QRect visible = rect();
  for (const QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
    const auto* scroll = qobject_cast<const QAbstractScrollArea*>(ancestor);
    if (!scroll) continue;
    const QWidget* viewport = scroll->viewport();
    // The viewport in the player's own coordinates. With the top 150 rows of a 200 by 200 player
    // scrolled off, its origin is (0, 150), which leaves 50 rows, or 0.25.
    const QRect shown(mapFrom(viewport, QPoint(0, 0)), viewport->size());
    visible = visible.intersected(shown);
  }
  return qreal(visible.width()) * visible.height() / area;
}

}  // namespace lumra::telegram
