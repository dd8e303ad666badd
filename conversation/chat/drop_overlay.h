#pragma once

#include <QWidget>

#include "conversation/chat/opacity_fade.h"

namespace lumra::conversation {

// "Drop files here" over the chat page while files are dragged over it; every pointer event
// passes through. Hidden once faded out: even a clear overlay over the message list would keep
// it from scrolling by copying what it drew.
class DropOverlay final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 50;
  static inline const QString kText = QStringLiteral("Drop files here");

  explicit DropOverlay(QWidget* parent);

  void setShown(bool shown);
  qreal opacity() const { return _fade.value(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  OpacityFade _fade{*this, kFadeMs, 0};
};

}  // namespace lumra::conversation
