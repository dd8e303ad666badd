/*
 * Runs an endless animation that belongs to the widget it repaints, using an event filter to start
 * it when the widget is shown and stop it when hidden.
 */
#include "core/ui/looping_animation.h"

#include <QEvent>
#include <QWidget>

namespace lumra::core::ui {

LoopingAnimation::LoopingAnimation(QWidget* widget, std::chrono::milliseconds period)
    : QVariantAnimation(widget) {
  setStartValue(0.0);
  setEndValue(1.0);
  setDuration(static_cast<int>(period.count()));
  setLoopCount(-1);
  connect(this, &QVariantAnimation::valueChanged, widget, qOverload<>(&QWidget::update));
  widget->installEventFilter(this);
  // A widget that is already visible sends no Show event for the filter to catch.
  if (widget->isVisible()) start();
}

bool LoopingAnimation::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) start();
  if (event->type() == QEvent::Hide) stop();
  return QVariantAnimation::eventFilter(watched, event);
}

}  // namespace lumra::core::ui
