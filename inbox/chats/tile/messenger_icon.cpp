#include "inbox/chats/tile/messenger_icon.h"

#include "core/ui/raw_messenger_icon.h"
#include "core/ui/theme.h"

namespace lumra::inbox {

void MessengerIcon::paint(QPainter& painter, const QRectF& circle, core::MessengerId messenger) {
  if (messenger == core::MessengerId::unknown) return;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(core::ui::appTheme().colors.secondary);
  painter.drawEllipse(circle);
  painter.restore();
  QRectF glyph(0, 0, kGlyphSize, kGlyphSize);
  glyph.moveCenter(circle.center());
  core::ui::RawMessengerIcon::paint(painter, glyph, messenger);
}

}  // namespace lumra::inbox
