#include "core/ui/theme.h"

namespace lumra::core::ui {

ColorScheme ColorScheme::darkNeutral() {
  ColorScheme c;
  c.background = QColor(0x0A, 0x0A, 0x0A);
  c.foreground = QColor(0xFA, 0xFA, 0xFA);
  c.card = QColor(0x14, 0x14, 0x14);
  c.cardForeground = c.foreground;
  c.popover = QColor(0x17, 0x17, 0x17);
  c.popoverForeground = c.foreground;
  c.primary = c.foreground;
  c.primaryForeground = QColor(0x17, 0x17, 0x17);
  c.secondary = QColor(0x26, 0x26, 0x26);
  c.secondaryForeground = c.foreground;
  c.muted = QColor(0x26, 0x26, 0x26);
  c.mutedForeground = QColor(0xA3, 0xA3, 0xA3);
  c.accent = QColor(0x26, 0x26, 0x26);
  c.accentForeground = c.foreground;
  c.destructive = QColor(0xDC, 0x26, 0x26);
  c.destructiveForeground = c.foreground;
  c.border = QColor(0x2E, 0x2E, 0x2E);
  c.input = QColor(0x2E, 0x2E, 0x2E);
  c.ring = QColor(0xD4, 0xD4, 0xD4);
  c.shadow = QColor(0, 0, 0, 110);
  c.avatarInitials = QColor(0xCA, 0xCA, 0xCA);
  return c;
}

qreal Typography::pixelSize(TextSize size) {
  switch (size) {
    case TextSize::xs:
      return 12;
    case TextSize::sm:
      return 14;
    case TextSize::base:
      return 16;
    case TextSize::lg:
      return 18;
    case TextSize::xl:
      return 20;
    case TextSize::x2l:
      return 24;
    case TextSize::x3l:
      return 30;
  }
  return 14;
}

static QFont makeFont(const QStringList& families, TextSize size, int weight) {
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(qRound(Typography::pixelSize(size)));
  font.setWeight(static_cast<QFont::Weight>(weight));
  font.setHintingPreference(QFont::PreferNoHinting);
  return font;
}

QFont Typography::font(TextSize size, int weight) const {
  return makeFont(sans, size, weight);
}
QFont Typography::monoFont(TextSize size, int weight) const {
  return makeFont(mono, size, weight);
}

const Theme& appTheme() {
  static const Theme theme{
      .colors = ColorScheme::darkNeutral(),
      .typography = {.sans = {"Inter", "Helvetica Neue", "Liberation Sans", "DejaVu Sans"},
                     .mono = {"Menlo", "Liberation Mono", "DejaVu Sans Mono"}},
      .radiusFactor = 0.25,
      .scaling = 1.0,
  };
  return theme;
}

}  // namespace lumra::core::ui
