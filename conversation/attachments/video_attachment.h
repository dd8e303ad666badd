#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "conversation/attachments/video_surface.h"

namespace lumra::core::ui {
class Button;
}

namespace lumra::conversation {

class VoiceTimeWidget;

// A message's video with a play/pause control, in a box of `aspectRatio` at most `maxHeight`
// high (and `maxWidth` wide when given), corners rounded. The caller's `placeholder` shows
// until the first frame. Nothing in it takes the keyboard focus, so the chat's keys stay where
// they are. GUI thread only.
class VideoAttachment final : public QWidget {
  Q_OBJECT
 public:
  VideoAttachment(QString path, QWidget* placeholder, qreal aspectRatio, int maxHeight,
                  std::optional<int> maxWidth = std::nullopt, QWidget* parent = nullptr);

  // Releases the players of the previous file and opens `path` in new ones.
  void setPath(const QString& path);
  VideoSurface* surface() const { return _surface; }
  core::ui::Button* playButton() const { return _play; }

  QSize sizeHint() const override;

 private:
  void refreshControls();

  QWidget* _placeholder;
  qreal _aspectRatio;
  int _maxHeight;
  std::optional<int> _maxWidth;
  QString _path;
  QPointer<VideoSurface> _surface;
  QWidget* _controls;
  core::ui::Button* _play;
  VoiceTimeWidget* _time;
};

}  // namespace lumra::conversation
