/*
 * Draws a messenger's mark as one character of the icon font. The widget's paintEvent goes through
 * the static paint, which serves other painters too and restores their state afterwards.
 */
#include "core/ui/raw_messenger_icon.h"

#include <QPainter>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {

// Empty for the unknown messenger, which makes paint return before it touches the painter.
std::optional<char32_t> codePoint(MessengerId messenger) {
  switch (messenger) {
    case MessengerId::telegram:
      return 0xF5B3;
    case MessengerId::whatsapp:
      return 0xF618;
    case MessengerId::imessage:
      return 0xF268;
    case MessengerId::unknown:
      break;
  }
  return std::nullopt;
}

}  // namespace

RawMessengerIcon::RawMessengerIcon(MessengerId messenger, std::optional<QColor> color, int size,
                                   QWidget* parent)
    : QWidget(parent), _messenger(messenger), _color(std::move(color)), _size(size) {
  setFixedSize(size, size);
}

void RawMessengerIcon::paint(QPainter& painter, const QRectF& rect, MessengerId messenger,
                             std::optional<QColor> color) {
  const auto glyph = codePoint(messenger);
  if (!glyph) return;
  painter.save();
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The fallback colour is looked up at each paint, not stored by the constructor.
  painter.setPen(color.value_or(appTheme().colors.mutedForeground));
  // The shorter side sets the font size, so the mark is sized to fit both ways: a 16 by 20 rect
  // asks for 16.
  painter.setFont(BootstrapIcons::app().font(qRound(qMin(rect.width(), rect.height()))));
  painter.drawText(rect, Qt::AlignCenter, BootstrapIcons::glyph(*glyph));
  painter.restore();
}

void RawMessengerIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, rect(), _messenger, _color);
}

}  // namespace lumra::core::ui
