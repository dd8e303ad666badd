#include "core/ui/raw_messenger_icon.h"

#include <QPainter>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {

// The font joins the process's font database once; later marks reuse it.
const BootstrapIcons& iconFont() {
  static const BootstrapIcons icons = BootstrapIcons::load();
  return icons;
}

QString glyphName(MessengerId messenger) {
  switch (messenger) {
    case MessengerId::telegram:
      return "telegram";
    case MessengerId::whatsapp:
      return "whatsapp";
    case MessengerId::imessage:
      return "chat-fill";
    default:
      return "question-circle";
  }
}

}  // namespace

RawMessengerIcon::RawMessengerIcon(MessengerId messenger, std::optional<QColor> color, int size,
                                   QWidget* parent)
    : QWidget(parent),
      _messenger(messenger),
      _color(color.value_or(appTheme().colors.foreground)),
      _size(size) {
  setFixedSize(size, size);
}

void RawMessengerIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(_color);
  painter.setFont(iconFont().font(_size));
  painter.drawText(rect(), Qt::AlignCenter, iconFont().glyph(glyphName(_messenger)));
}

}  // namespace lumra::core::ui
