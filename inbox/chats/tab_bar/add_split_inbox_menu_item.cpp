#include "inbox/chats/tab_bar/add_split_inbox_menu_item.h"

#include <QPainter>

#include "core/ui/theme.h"

namespace lumra::inbox {

AddSplitInboxMenuItem::AddSplitInboxMenuItem(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Create split inbox"));
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

void AddSplitInboxMenuItem::paintEvent(QPaintEvent*) {
  const auto& colors = core::ui::appTheme().colors;
  QPainter painter(this);
  const QPixmap& icon =
      _pixmaps.pixmap(core::assets::icons::plus, _hovered ? colors.primary : colors.mutedForeground,
                      devicePixelRatioF());
  painter.drawPixmap(QPoint((width() - kIconSize) / 2, (height() - kIconSize) / 2), icon);
}

void AddSplitInboxMenuItem::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void AddSplitInboxMenuItem::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace lumra::inbox
