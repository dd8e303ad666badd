#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace lumra::conversation {
class VideoSurface;
}

namespace lumra::telegram {

// A short clip played muted inside a message, once per tap: a tap starts it when it is not
// playing and never pauses it; it stops at the clip's end. At rest a dark layer shows a play
// icon, or a spinner while the clip buffers. Once less than 30 % of it shows in the scroll
// area around it, a playing clip pauses and stays paused. GUI thread only.
class MicroPlayer final : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal kMinVisibleFraction = 0.3;

  explicit MicroPlayer(QString path, qreal radius = 0, QWidget* parent = nullptr);
  ~MicroPlayer() override;

  const QString& path() const { return _path; }
  bool isPlaying() const;
  // The share of the player's area that the enclosing scroll area shows (1 without one).
  qreal visibleFraction() const;
  conversation::VideoSurface& surface() const { return *_surface; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void refreshOverlay();
  void watchVisibility();
  void checkVisibility();

  QString _path;
  conversation::VideoSurface* _surface;
  QWidget* _overlay;
  QWidget* _spinner;
  QWidget* _play;
  QList<QMetaObject::Connection> _watch;
};

}  // namespace lumra::telegram
