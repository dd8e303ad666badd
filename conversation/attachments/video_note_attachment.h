#pragma once

#include <QPointer>
#include <QWidget>

#include "conversation/attachments/video_surface.h"

namespace lumra::core::ui {
class HoverWidget;
}

namespace lumra::conversation {

// A round video message, 300 across (or `side` where a messenger's box is smaller): a click anywhere starts or pauses it; under the pointer a
// play or pause icon shows which. Whether it plays follows only the clicks, so a note that
// played to its end still counts as playing until the next one. Never takes the keyboard
// focus. GUI thread only.
class VideoNoteAttachment final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSide = 300;
  static constexpr int kIconSize = 40;

  VideoNoteAttachment(QString path, QWidget* placeholder, QWidget* parent = nullptr,
                      int side = kSide);

  void setPath(const QString& path);
  void play();
  void pause();
  bool isPlaying() const { return _isPlaying; }
  VideoSurface* surface() const { return _surface; }
  // The glyph's name the pointer sees now; empty without hover.
  QString shownGlyph() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void setPlaying(bool playing);

  QWidget* _placeholder;
  QString _path;
  QPointer<VideoSurface> _surface;
  core::ui::HoverWidget* _hover;
  bool _isPlaying = false;
};

}  // namespace lumra::conversation
