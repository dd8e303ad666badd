#pragma once

#include <QImage>
#include <QPainterPath>
#include <QWidget>

class QMediaPlayer;

namespace lumra::conversation {

// A video file's player and the picture it shows, painted inside a clip shape (rounded box or
// circle), which a native video window could not be. It opens the file at once, neither loops
// nor starts by itself, and shows nothing before its first frame. Never takes the keyboard
// focus. GUI thread only; decoding runs in the media backend's threads.
class VideoSurface final : public QWidget {
  Q_OBJECT
 public:
  enum class Sound { on, off };
  // `clipRadius` rounds the corners; half the side of a square view makes a circle. A surface
  // without sound opens no audio output, so the system's audio is never started for it.
  VideoSurface(const QString& path, qreal clipRadius, QWidget* parent = nullptr,
               Sound sound = Sound::on);
  ~VideoSurface() override;

  QMediaPlayer& player() const { return *_player; }
  bool hasFrame() const { return !_frame.isNull(); }

 Q_SIGNALS:
  void firstFrame();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QMediaPlayer* _player;
  qreal _clipRadius;
  QImage _frame;
};

// Places `widget` at its own size (at most `box`) in the middle of a `box` at the origin.
void centreIn(QWidget& widget, QSize box);

}  // namespace lumra::conversation
