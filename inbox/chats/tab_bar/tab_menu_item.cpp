#include "inbox/chats/tab_bar/tab_menu_item.h"

#include <QPainter>

#include "core/ui/raw_messenger_icon.h"
#include "core/ui/theme.h"

namespace lumra::inbox {

namespace {

constexpr int kHeight = 28;
constexpr int kItemPadding = 10;
constexpr int kItemGap = 6;
constexpr int kMessengerIconSize = 12;

QFont labelFont() {
  return core::ui::appTheme().typography.font(core::ui::TextSize::sm, QFont::Medium);
}

}  // namespace

QString tabCounterText(const std::optional<int>& counter) {
  const int value = counter.value_or(0);
  return value == 0 ? QString() : QString::number(value);
}

TabMenuItem::TabMenuItem(Counter& counter, ChatsTabFilter filter, bool selected,
                         std::function<void(const ChatsTabFilter&)> select, QWidget* parent)
    : QAbstractButton(parent), _counter(counter), _filter(std::move(filter)), _selected(selected) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(labelText().isEmpty() ? filterTypeName(_filter) : labelText());
  connect(this, &QAbstractButton::clicked, this, [this, select = std::move(select)] {
    if (select) select(_filter);
  });
  _counterSubscription = _counter.listen([this](const auto&) {
    updateGeometry();
    update();
  });
}

void TabMenuItem::setSelected(bool selected) {
  if (_selected == selected) return;
  _selected = selected;
  update();
}

QString TabMenuItem::labelText() const {
  if (std::holds_alternative<ChatsTabFilterImportant>(_filter)) return QStringLiteral("Important");
  if (std::holds_alternative<ChatsTabFilterPersonal>(_filter)) return QStringLiteral("Individual");
  if (std::holds_alternative<ChatsTabFilterGroups>(_filter)) return QStringLiteral("Groups");
  if (const auto* inbox = std::get_if<ChatsTabFilterSplitInbox>(&_filter))
    return inbox->splitInbox.name;
  return {};
}

QSize TabMenuItem::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  const QString label = labelText();
  int width = label.isEmpty() ? kMessengerIconSize : metrics.horizontalAdvance(label);
  if (const QString counter = counterText(); !counter.isEmpty())
    width += kItemGap + metrics.horizontalAdvance(counter);
  return {width + 2 * kItemPadding, kHeight};
}

void TabMenuItem::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (_selected || _hovered) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(_selected ? theme.colors.secondary : theme.colors.accent);
    painter.drawRoundedRect(QRectF(rect()), theme.radiusMd(), theme.radiusMd());
  }
  const QColor ink = _selected ? theme.colors.foreground : theme.colors.mutedForeground;
  painter.setFont(labelFont());
  painter.setPen(ink);
  int x = kItemPadding;
  const QString label = labelText();
  if (label.isEmpty()) {
    const auto& messenger = std::get<ChatsTabFilterMessenger>(_filter);
    const QRectF icon(x, (height() - kMessengerIconSize) / 2.0, kMessengerIconSize,
                      kMessengerIconSize);
    core::ui::RawMessengerIcon::paint(
        painter, icon, messenger.messengerId,
        _selected ? std::optional<QColor>(theme.colors.foreground) : std::nullopt);
    x += kMessengerIconSize;
  } else {
    const int width = painter.fontMetrics().horizontalAdvance(label);
    painter.drawText(QRect(x, 0, width, height()), Qt::AlignVCenter, label);
    x += width;
  }
  if (const QString counter = counterText(); !counter.isEmpty()) {
    painter.setPen(_selected ? theme.colors.foreground : theme.colors.mutedForeground);
    painter.drawText(QRect(x + kItemGap, 0, width() - x - kItemGap, height()), Qt::AlignVCenter,
                     counter);
  }
}

void TabMenuItem::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void TabMenuItem::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace lumra::inbox
