/*
 * Moves one number towards a target for a widget to paint with.
 */
#include "conversation/chat/opacity_fade.h"

namespace lumra::conversation {

OpacityFade::OpacityFade(QWidget& widget, int durationMs, qreal initial)
    : _widget(widget), _value(initial) {
  _animation.setDuration(durationMs);
  QObject::connect(&_animation, &QVariantAnimation::valueChanged, &_widget,
                   [this](const QVariant& value) {
                     _value = value.toReal();
                     _widget.update();
                   });
}

void OpacityFade::fadeTo(qreal target) {
  // A fade still running would overwrite the value set below.
  _animation.stop();
  if (!_widget.isVisible()) {
    _value = target;
    return _widget.update();
  }
  // Starting from the current value avoids a jump: a fade turned round at 0.4 goes on from 0.4.
  _animation.setStartValue(_value);
  _animation.setEndValue(target);
  _animation.start();
}

}  // namespace lumra::conversation
