/*
 * Paints a single icon glyph, coloured by whether the pointer is over it and dimmed by a fade. The
 * enter and leave handlers only record the hover and ask for a repaint.
 */
#include "conversation/chat/side_panel_button.h"

#include <QPainter>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

SidePanelButton::SidePanelButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Toggle sidebar"));
}

void SidePanelButton::paintEvent(QPaintEvent*) {
  const auto& colors = core::ui::appTheme().colors;
  QPainter painter(this);
  // The fade touches the painting alone, so a faded button keeps its place in the layout.
  painter.setOpacity(opacity());
  painter.setFont(core::BootstrapIcons::app().font(kGlyphSize));
  painter.setPen(_hovered ? colors.primary : colors.mutedForeground);
  painter.drawText(rect(), Qt::AlignCenter, core::BootstrapIcons::glyph(kGlyph));
}

void SidePanelButton::enterEvent(QEnterEvent*) {
  _hovered = true;
  update();
}

void SidePanelButton::leaveEvent(QEvent*) {
  _hovered = false;
  update();
}

}  // namespace lumra::conversation
