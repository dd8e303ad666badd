/*
 * Draws a title as a fixed-size rounded badge: the constructor sets the font, `sizeHint` measures
 * the title in it, and `paintEvent` paints the surface and the text in theme colors.
 */
#include "inbox/command_bar/selected_param_badge.h"

#include <QPainter>

#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::inbox {

SelectedParamBadge::SelectedParamBadge(QString title, QWidget* parent)
    : QWidget(parent), _title(std::move(title)) {
  setFont(core::ui::appTheme().typography.font(core::ui::TextSize::xs, QFont::Medium));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SelectedParamBadge::sizeHint() const {
  const auto& theme = core::ui::appTheme();
  // The width adds one spacing of 5 for both sides together, the same amount `paintEvent` takes
  // off again; if the two differ, a title can be elided even at its full size.
  return {fontMetrics().horizontalAdvance(_title) + theme.spacingPx(5), theme.spacingPx(6)};
}

void SelectedParamBadge::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  core::ui::paintSurface(painter, rect(), theme.radiusLg(), theme.colors.secondary,
                         theme.colors.border);
  painter.setPen(theme.colors.secondaryForeground);
  // Narrower than its title only when the title is wider than the palette.
  const int room = width() - theme.spacingPx(5);
  painter.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(_title, Qt::ElideRight, room));
}

}  // namespace lumra::inbox
