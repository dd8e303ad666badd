#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QStringList>

namespace lumra::core::ui {

// The colours of one scheme, named by role.
struct ColorScheme {
  QColor background, foreground;
  QColor card, cardForeground;
  QColor popover, popoverForeground;
  QColor primary, primaryForeground;
  QColor secondary, secondaryForeground;
  QColor muted, mutedForeground;
  QColor accent, accentForeground;
  QColor destructive, destructiveForeground;
  QColor border, input, ring;
  // The first chart colour; also the colour of links in messages.
  QColor chart1;
  QColor shadow;
  // The initials of avatars without an image.
  QColor avatarInitials;

  static ColorScheme darkNeutral();
};

enum class TextSize { xs, sm, base, lg, xl, x2l, x3l };

struct Typography {
  QStringList sans;
  QStringList mono;

  static qreal pixelSize(TextSize size);
  QFont font(TextSize size, int weight = QFont::Normal) const;
  QFont monoFont(TextSize size, int weight = QFont::Normal) const;
};

// The one theme every kit widget and screen reads its colours, radii, spacing and fonts from.
struct Theme {
  ColorScheme colors;
  Typography typography;
  qreal radiusFactor = 0.25;
  qreal scaling = 1.0;

  // Corner radii grow with the factor; `md` is the base radius of controls.
  qreal radiusSm() const { return radiusMd() * 0.5; }
  qreal radiusMd() const { return 16 * radiusFactor * scaling; }
  qreal radiusLg() const { return radiusMd() * 1.5; }
  qreal radiusXl() const { return radiusMd() * 2; }
  // Spacing in steps of 4 logical pixels.
  qreal spacing(qreal steps) const { return 4 * steps * scaling; }
  int spacingPx(qreal steps) const { return qRound(spacing(steps)); }
  // The scheme as a palette, so Qt's own widgets (text fields, scroll bars) match the kit.
  QPalette palette() const;
  // Application style sheet for what the palette cannot reach (thin scroll bars).
  QString styleSheet() const;
};

// The application's theme: dark neutral, always dark.
const Theme& appTheme();

}  // namespace lumra::core::ui
