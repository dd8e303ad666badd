#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace lumra::conversation {

// The opacity a widget paints itself with, faded to each new target over `durationMs`, or set
// at once while the widget is hidden. The widget repaints on every step.
class OpacityFade {
 public:
  OpacityFade(QWidget& widget, int durationMs, qreal initial);

  void fadeTo(qreal target);
  qreal value() const { return _value; }
  QVariantAnimation& animation() { return _animation; }

 private:
  QWidget& _widget;
  qreal _value;
  QVariantAnimation _animation;
};

}  // namespace lumra::conversation
