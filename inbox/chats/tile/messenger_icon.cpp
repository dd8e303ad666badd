#include "inbox/chats/tile/messenger_icon.h"

#include "core/ui/raw_messenger_icon.h"
#include "core/ui/theme.h"

namespace lumra::inbox {

void MessengerIcon::paint(QPainter& painter, const QRectF& circle, core::MessengerId messenger) {
  if (messenger == core::MessengerId::unknown) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // A ring in the page's colour keeps the badge apart from the avatar and a highlighted row,
  // which share its colour.
  painter.setPen(QPen(core::ui::appTheme().colors.background, 2));
  painter.setBrush(core::ui::appTheme().colors.secondary);
  painter.drawEllipse(circle);
  painter.restore();
  QRectF glyph(0, 0, kGlyphSize, kGlyphSize);
  glyph.moveCenter(circle.center());
  core::ui::RawMessengerIcon::paint(painter, glyph, messenger);
}

}  // namespace lumra::inbox
