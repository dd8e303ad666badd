/*
 * Draws a page title as a text link, without a button frame. The colour comes from the selection
 * fixed at construction, the underline from the hover flag that the enter and leave events set
 * before asking for a repaint.
 */
#include "inbox/settings/settings_page_tile.h"

#include <QPainter>

#include "core/ui/theme.h"

namespace lumra::inbox {

SettingsPageTile::SettingsPageTile(const QString& title, bool selected, QWidget* parent)
    : QAbstractButton(parent), _selected(selected) {
  setText(title);
  setCursor(Qt::PointingHandCursor);
  // A click rebuilds the list and deletes this tile: the modal keeps the focus, so Cmd+. still
  // closes it.
  setFocusPolicy(Qt::NoFocus);
  setFont(core::ui::appTheme().typography.font(core::ui::TextSize::sm, QFont::Medium));
}

QSize SettingsPageTile::sizeHint() const {
  const auto metrics = fontMetrics();
  // spacingPx(2) is extra height, which the vertical centring in paintEvent() splits between the
  // space above and below the text.
  return {metrics.horizontalAdvance(text()), metrics.height() + core::ui::appTheme().spacingPx(2)};
}

void SettingsPageTile::paintEvent(QPaintEvent*) {
  const auto& colors = core::ui::appTheme().colors;
  QPainter painter(this);
  QFont font = this->font();
  font.setUnderline(_hovered);
  painter.setFont(font);
  painter.setPen(_selected ? colors.foreground : colors.mutedForeground);
  painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void SettingsPageTile::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SettingsPageTile::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace lumra::inbox
