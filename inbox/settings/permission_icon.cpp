/*
 * Shows whether a permission is granted as a single glyph from the Bootstrap icon font, painted
 * with a given painter or through a fixed-size widget whose paint event calls the same function.
 */
#include "inbox/settings/permission_icon.h"

#include <QPainter>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::inbox {

QColor grantedColor() { return {0x22, 0xc5, 0x5e}; }

void paintPermissionIcon(QPainter& painter, QRect box, bool granted) {
  const auto& icons = core::BootstrapIcons::app();
  // The shorter side sets the font size, so a 20 by 14 box asks for size 14.
  painter.setFont(icons.font(qMin(box.width(), box.height())));
  painter.setPen(granted ? grantedColor() : core::ui::appTheme().colors.destructive);
  painter.drawText(box, Qt::AlignCenter, icons.glyph(granted ? "check-circle-fill" : "x-circle"));
}

PermissionIcon::PermissionIcon(bool granted, int size, QWidget* parent)
    : QWidget(parent), _granted(granted), _size(size) {
  setFixedSize(size, size);
}

void PermissionIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintPermissionIcon(painter, rect(), _granted);
}

}  // namespace lumra::inbox
