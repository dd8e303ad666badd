#include "core/ui/widget_opacity.h"

#include <QGraphicsOpacityEffect>
#include <QWidget>

namespace lumra::core::ui {

void setWidgetOpacity(QWidget* widget, qreal opacity) {
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (opacity >= 1.0) {
    // No effect at rest: it would render the widget through an offscreen pixmap.
    if (effect) widget->setGraphicsEffect(nullptr);
    return;
  }
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

}  // namespace lumra::core::ui
