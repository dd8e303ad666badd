/*
 * Plays a video in a circle, with an icon on top that appears under the pointer. The constructor
 * sets up the placeholder and the hover layer before setPath, which raises that layer over each
 * new surface. A press toggles the playing flag through play or pause, and the icon looks the flag
 * up when it paints, so a change of state needs just a repaint.
 */
#include "conversation/attachments/video_note_attachment.h"

#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>

#include "conversation/attachments/video_surface.h"
#include "core/assets/bootstrap_icons.h"
#include "core/ui/hover_widget.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

// The icon in the middle of the square, for the glyph the note shows now.
class NoteIcon final : public QWidget {
 public:
  // The icon keeps a reference to its note, so it must not outlive it; being transparent to the
  // mouse, it lets presses through.
  NoteIcon(const VideoNoteAttachment& note, bool hovered) : _note(note), _hovered(hovered) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!_hovered) return;
    QPainter painter(this);
    painter.setFont(core::BootstrapIcons::app().font(VideoNoteAttachment::kIconSize));
    painter.setPen(core::ui::appTheme().colors.foreground);
    painter.drawText(rect(), Qt::AlignCenter,
                     core::BootstrapIcons::app().glyph(_note.shownGlyph()));
  }

 private:
  const VideoNoteAttachment& _note;
  bool _hovered;
};

}  // namespace

VideoNoteAttachment::VideoNoteAttachment(QString path, QWidget* placeholder, QWidget* parent,
                                         int side)
    : QWidget(parent), _placeholder(placeholder) {
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(side, side);
  setCursor(Qt::PointingHandCursor);
  _placeholder->setParent(this);
  centreIn(*_placeholder, size());
  // A mask uses the placeholder's own coordinates, so the circle is shifted back by its position:
  // a placeholder of 200 by 200 at (50, 50) in a note 300 across gets a circle 300 wide starting
  // at (-50, -50).
  _placeholder->setMask(QRegion(QRect(-_placeholder->pos(), size()), QRegion::Ellipse));
  _hover = new core::ui::HoverWidget([this](bool hovered) { return new NoteIcon(*this, hovered); },
                                     this);
  _hover->setGeometry(rect());
  setPath(path);
}

void VideoNoteAttachment::setPath(const QString& path) {
  if (_surface && path == _path) return;
  _path = path;
  delete _surface;
  // Half the side as radius turns the square into a circle: 150 for a side of 300.
  _surface = new VideoSurface(path, width() / 2.0, this);
  _surface->setGeometry(rect());
  _surface->hide();
  connect(_surface, &VideoSurface::firstFrame, this, [this] {
    _surface->show();
    _placeholder->hide();
    _hover->raise();
  });
  _placeholder->show();
  // The surface was created after the hover layer and so lies above it until this raise.
  _hover->raise();
}

QString VideoNoteAttachment::shownGlyph() const {
  if (!_hover->isHovered()) return {};
  return _isPlaying ? QStringLiteral("pause-fill") : QStringLiteral("play-fill");
}

void VideoNoteAttachment::play() {
  if (_surface) _surface->player().play();
  setPlaying(true);
}

void VideoNoteAttachment::pause() {
  if (_surface) _surface->player().pause();
  setPlaying(false);
}

void VideoNoteAttachment::setPlaying(bool playing) {
  _isPlaying = playing;
  _hover->content()->update();
}

void VideoNoteAttachment::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (_isPlaying)
    pause();
  else
    play();
}

}  // namespace lumra::conversation
