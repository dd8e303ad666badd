/*
 * Paints a pill-shaped button that works once. A click leads to press, which starts the fade and
 * calls the callback; the end of the fade hides the widget, which frees its place in the layout.
 */
#include "conversation/chat/add_contact_badge.h"

#include <QPainter>

#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

const QString kText = QStringLiteral("add contact");

QFont badgeFont() {
  return core::ui::appTheme().typography.font(core::ui::TextSize::xs, QFont::Medium);
}

}  // namespace

AddContactBadge::AddContactBadge(std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), _onPressed(std::move(onPressed)) {
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setText(kText);
  _fade.animation().setEasingCurve(QEasingCurve::InOutCubic);
  connect(&_fade.animation(), &QVariantAnimation::finished, this, [this] { hide(); });
  connect(this, &QAbstractButton::clicked, this, [this] { press(); });
}

QSize AddContactBadge::sizeHint() const {
  const QFontMetrics metrics(badgeFont());
  // Leaves 6 px at each side of the centred text and 2 px above and below it.
  return {metrics.horizontalAdvance(kText) + 12, metrics.height() + 4};
}

void AddContactBadge::press() {
  // The flag is never cleared, so clicks during the fade can't run the callback again.
  if (_pressed) return;
  _pressed = true;
  _fade.fadeTo(0);
  // Hiding explicitly also covers a badge whose parent is hidden: it stays gone when the parent is
  // shown later.
  if (!isVisible()) hide();
  if (_onPressed) _onPressed();
}

void AddContactBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(_fade.value());
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(kFill));
  painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  painter.setFont(badgeFont());
  painter.setPen(Qt::white);
  painter.drawText(rect(), Qt::AlignCenter, kText);
}

}  // namespace lumra::conversation
