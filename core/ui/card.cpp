/*
 * Takes the layout's padding and spacing from the theme once, at construction, while the surface's
 * radius and colours are read again at each paint.
 */
#include "core/ui/card.h"

#include <QPainter>

#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

Card::Card(QWidget* parent) : QWidget(parent), _body(new QVBoxLayout(this)) {
  const Theme& theme = appTheme();
  const int padding = theme.spacingPx(4);
  _body->setContentsMargins(padding, padding, padding, padding);
  _body->setSpacing(theme.spacingPx(2));
}

void Card::paintEvent(QPaintEvent*) {
  const Theme& theme = appTheme();
  QPainter painter(this);
  paintSurface(painter, rect(), theme.radiusLg(), theme.colors.card, theme.colors.border);
}

}  // namespace lumra::core::ui
