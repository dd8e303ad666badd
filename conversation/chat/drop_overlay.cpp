/*
 * Paints a rounded panel with a centred caption, at the opacity of a short fade. Fading in needs
 * the widget shown first, since a hidden one skips the animation; fading out leaves the hiding to
 * the animation's end.
 */
#include "conversation/chat/drop_overlay.h"

#include <QPainter>

#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

constexpr QRgb kFill = 0xFF1B1B1B;
constexpr QRgb kBorder = 0xFF383838;

}  // namespace

DropOverlay::DropOverlay(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  hide();
  connect(&_fade.animation(), &QAbstractAnimation::finished, this, [this] {
    // A finished fade-in lands here too, at opacity 1, and leaves the overlay shown.
    if (opacity() <= 0) hide();
  });
}

void DropOverlay::setShown(bool shown) {
  if (shown) show();
  _fade.fadeTo(shown ? 1 : 0);
  // Not visible (the page is hidden): the fade set its opacity at once.
  if (!shown && _fade.animation().state() != QAbstractAnimation::Running) hide();
}

void DropOverlay::paintEvent(QPaintEvent*) {
  if (opacity() <= 0) return;
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity());
  painter.setPen(QPen(QColor::fromRgba(kBorder), 2));
  painter.setBrush(QColor::fromRgba(kFill));
  // The 2-pixel pen straddles the outline, so an inset of 1 keeps the whole border inside the
  // widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), theme.radiusLg(),
                          theme.radiusLg());
  painter.setPen(theme.colors.foreground);
  painter.setFont(theme.typography.font(core::ui::TextSize::x2l, QFont::Medium));
  painter.drawText(rect(), Qt::AlignCenter, kText);
}

}  // namespace lumra::conversation
