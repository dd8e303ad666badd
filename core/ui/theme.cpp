/*
 * Builds the application's single dark theme and turns it into forms Qt can use. appTheme()
 * assembles the colours and font families on its first call and returns the same constant object
 * from then on. Typography makes fonts from the family lists, while palette() and styleSheet()
 * translate the colours for Qt's standard widgets.
 */
#include "core/ui/theme.h"

#include <QFontDatabase>

namespace lumra::core::ui {

namespace {

// The platform's own interface font; where it has none (Linux), Inter, which reads the same.
QStringList sansFamilies() {
#ifdef Q_OS_MACOS
  // Qt tries the families in order, so Inter is used when the system family cannot be matched.
  return {QFontDatabase::systemFont(QFontDatabase::GeneralFont).family(), "Inter"};
#else
  return {"Inter", "Liberation Sans", "DejaVu Sans"};
#endif
}

}  // namespace

ColorScheme ColorScheme::darkNeutral() {
  ColorScheme c;
  c.background = QColor(0x0A, 0x0A, 0x0A);
  // Set before the roles that copy it, such as cardForeground and primary; moved below them, it
  // would leave those with an invalid colour.
  c.foreground = QColor(0xFA, 0xFA, 0xFA);
  c.card = QColor(0x14, 0x14, 0x14);
  c.cardForeground = c.foreground;
  c.popover = QColor(0x17, 0x17, 0x17);
  c.popoverForeground = c.foreground;
  // Primary surfaces are light on this dark scheme, so the text on them, primaryForeground, is
  // dark.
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
  c.chart1 = QColor(0x26, 0x62, 0xD9);
  // The fourth value is alpha: 110 of 255, about 43 percent black.
  c.shadow = QColor(0, 0, 0, 110);
  c.avatarInitials = QColor(0xCA, 0xCA, 0xCA);
  return c;
}

// Sizes are logical pixels and do not take Theme::scaling into account, unlike radii and spacing.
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
  // Reached only by a value outside the enum; it falls back to the size of `sm`.
  return 14;
}

static QFont makeFont(const QStringList& families, TextSize size, int weight) {
  QFont font;
  font.setFamilies(families);
  // Sized in pixels, not points, so the text does not change with the screen's reported DPI. Qt
  // takes whole pixels here, hence the rounding.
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

QPalette Theme::palette() const {
  const ColorScheme& c = colors;
  QPalette p;
  // Each group is filled explicitly, with the disabled one at half the alpha: an opaque colour
  // goes from 1.0 to 0.5. `set` takes the colour by value, so the fade does not touch the scheme.
  // Roles not listed below keep QPalette's defaults.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    const qreal fade = group == QPalette::Disabled ? 0.5 : 1.0;
    auto set = [&](QPalette::ColorRole role, QColor color) {
      color.setAlphaF(color.alphaF() * fade);
      p.setColor(group, role, color);
    };
    set(QPalette::Window, c.background);
    set(QPalette::WindowText, c.foreground);
    set(QPalette::Base, c.background);
    set(QPalette::AlternateBase, c.card);
    set(QPalette::Text, c.foreground);
    set(QPalette::PlaceholderText, c.mutedForeground);
    set(QPalette::Button, c.secondary);
    set(QPalette::ButtonText, c.secondaryForeground);
    set(QPalette::Highlight, c.ring);
    set(QPalette::HighlightedText, c.primaryForeground);
    set(QPalette::ToolTipBase, c.primary);
    set(QPalette::ToolTipText, c.primaryForeground);
    set(QPalette::Link, c.foreground);
    set(QPalette::Mid, c.border);
    set(QPalette::Dark, c.muted);
    set(QPalette::Light, c.border);
  }
  return p;
}

QString Theme::styleSheet() const {
  // name() gives "#rrggbb" without alpha, so a translucent colour would come out opaque here.
  const QString handle = colors.border.name();
  const QString hover = colors.mutedForeground.name();
  // The bar is 10 px wide, but the handle's transparent 2 px border, with the background clipped
  // to the padding, leaves 6 px visible. The minimum lengths keep the handle large enough to grab
  // in very long content.
  return QStringLiteral(
             "QScrollBar:vertical { background: transparent; width: 10px; margin: 0; }"
             "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0; }"
             "QScrollBar::handle { background: %1; border: 2px solid transparent;"
             " background-clip: padding; border-radius: 5px; }"
             "QScrollBar::handle:vertical { min-height: 24px; }"
             "QScrollBar::handle:horizontal { min-width: 24px; }"
             "QScrollBar::handle:hover { background: %2; }"
             "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; }"
             "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
      .arg(handle, hover);
}

// The first call must come after the application object exists, since on macOS it asks
// QFontDatabase for the system font. The reference stays valid while the program runs.
const Theme& appTheme() {
  // With these factors radiusMd() is 16 * 0.25 * 1.0 = 4, which makes the small radius 2, the
  // large one 6 and the extra large one 8.
  static const Theme theme{
      .colors = ColorScheme::darkNeutral(),
      .typography = {.sans = sansFamilies(),
                     .mono = {"Menlo", "Liberation Mono", "DejaVu Sans Mono"}},
      .radiusFactor = 0.25,
      .scaling = 1.0,
  };
  return theme;
}

}  // namespace lumra::core::ui
