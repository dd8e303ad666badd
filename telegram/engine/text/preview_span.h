#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>

#include "core/ui/chats_text_styles.h"

namespace lumra::telegram {

// One piece of a rich preview line, in order: a text in a style, or a small view sitting on
// the line (a named icon, a picture, an emoji drawn as a view, or an empty gap).
struct PreviewPiece {
  enum class Kind { text, icon, image, emoji, gap };
  enum class Alignment { middle, bottom };

  Kind kind = Kind::text;
  // The text, the icon's name in the Material set, or the emoji.
  QString text;
  core::ui::ChatTextStyle style;
  // An icon's colour.
  QColor color;
  // The side of an icon or picture, the width of a gap.
  qreal size = 0;
  QImage image;
  Alignment alignment = Alignment::middle;

  static PreviewPiece ofText(QString text, core::ui::ChatTextStyle style);
  static PreviewPiece ofIcon(QString name, QColor color, qreal size);
  static PreviewPiece ofImage(QImage image, qreal size, Alignment alignment);
  static PreviewPiece ofEmoji(QString emoji, qreal size, Alignment alignment);
  // The empty box that keeps an icon off the text.
  static PreviewPiece gap(qreal width);

  bool operator==(const PreviewPiece&) const = default;
};

struct PreviewSpan {
  QList<PreviewPiece> children;

  // What reads as text (text pieces and emoji views), joined.
  QString text() const;
  bool operator==(const PreviewSpan&) const = default;
};

// The font's size, 14 for a font whose size was never set; icons and pictures on a line take it.
qreal fontSizeOf(const QFont& font);

}  // namespace lumra::telegram
