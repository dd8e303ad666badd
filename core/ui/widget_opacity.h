#pragma once

#include <QtGlobal>

class QWidget;

namespace lumra::core::ui {

// Draws `widget` and its children at `opacity`; at 1 the widget is drawn directly again.
void setWidgetOpacity(QWidget* widget, qreal opacity);

}  // namespace lumra::core::ui
