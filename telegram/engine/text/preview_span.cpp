/*
 * Builds the pieces of a preview line and reads a line back as plain text. Each factory starts
 * from a default piece and sets just the fields its kind uses, so two pieces made from equal
 * arguments compare equal member by member.
 */
#include "telegram/engine/text/preview_span.h"

namespace lumra::telegram {

PreviewPiece PreviewPiece::ofText(QString text, core::ui::ChatTextStyle style) {
  PreviewPiece piece;
  piece.text = std::move(text);
  piece.style = std::move(style);
  return piece;
}

PreviewPiece PreviewPiece::ofIcon(QString name, QColor color, qreal size) {
  PreviewPiece piece;
  piece.kind = Kind::icon;
  piece.text = std::move(name);
  piece.color = color;
  piece.size = size;
  return piece;
}

PreviewPiece PreviewPiece::ofImage(QImage image, qreal size, Alignment alignment) {
  PreviewPiece piece;
  piece.kind = Kind::image;
  piece.image = std::move(image);
  piece.size = size;
  piece.alignment = alignment;
  return piece;
}

PreviewPiece PreviewPiece::ofEmoji(QString emoji, qreal size, Alignment alignment) {
  PreviewPiece piece;
  piece.kind = Kind::emoji;
  piece.text = std::move(emoji);
  piece.size = size;
  piece.alignment = alignment;
  return piece;
}

PreviewPiece PreviewPiece::gap(qreal width) {
  PreviewPiece piece;
  piece.kind = Kind::gap;
  piece.size = width;
  piece.alignment = Alignment::bottom;
  return piece;
}

// The kind is checked because an icon keeps its name in `text` as well, and that name must not be
// read as words.
QString PreviewSpan::text() const {
  QString joined;
  for (const PreviewPiece& piece : children)
    if (piece.kind == PreviewPiece::Kind::text || piece.kind == PreviewPiece::Kind::emoji)
      joined += piece.text;
  return joined;
}

qreal fontSizeOf(const QFont& font) {
  // An unset font still reports the default font's size, so the mask is asked first.
  if (!(font.resolveMask() & QFont::SizeResolved)) return 14;
  // QFont gives -1 for the unit its size was not set in, so one of the two is positive.
  if (font.pixelSize() > 0) return font.pixelSize();
  if (font.pointSizeF() > 0) return font.pointSizeF();
  return 14;
}

}  // namespace lumra::telegram
