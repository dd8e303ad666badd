/*
 * Shows a text cut to a number of lines, ending in an ellipsis when something was left out. For a
 * given width, shownAt searches for the longest head that fits and keeps the latest result.
 * Heights are tried on _measure, a second label with the same format and wrapping, so the search
 * leaves the shown text alone.
 */
#include "conversation/messages/quote_text_label.h"

#include <QResizeEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace lumra::conversation {

namespace {

const QString kEllipsis = QStringLiteral("…");

}  // namespace

QuoteTextLabel::QuoteTextLabel(QString text, Qt::TextFormat format, int maxLines, QWidget* parent)
    : QLabel(parent), _full(std::move(text)), _maxLines(maxLines) {
  for (QLabel* label : {static_cast<QLabel*>(this), &_measure}) {
    label->setTextFormat(format);
    label->setWordWrap(true);
  }
  // A label centres its text in spare height; a quote reads from its first line.
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  setText(_full);
}

int QuoteTextLabel::heightForWidth(int width) const {
  return measuredHeight(shownAt(width), width);
}

void QuoteTextLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  // A new height alone does not change the cut.
  if (event->size().width() != event->oldSize().width()) setText(shownAt(width()));
}

void QuoteTextLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  // The kept cut was measured in the old font, so it is marked stale even though the width is the
  // same.
  _cutWidth = -1;
  setText(shownAt(width()));
}

QString QuoteTextLabel::shownAt(int width) const {
  if (width == _cutWidth) return _cut;
  _cutWidth = width;
  const int limit = fontMetrics().lineSpacing() * _maxLines;
  if (measuredHeight(_full, width) <= limit) return _cut = _full;
  // The longest head that still fits with its ellipsis.
  int fits = 0;
  // Of 100 characters the search tries 50, then 25 if that overflows, until the two bounds are
  // neighbours. Zero is not measured, so at least the ellipsis is shown.
  int overflows = length();
  while (overflows - fits > 1) {
    const int middle = (fits + overflows) / 2;
    (measuredHeight(head(middle), width) <= limit ? fits : overflows) = middle;
  }
  return _cut = head(fits);
}

int QuoteTextLabel::measuredHeight(const QString& text, int width) const {
  _measure.setFont(font());
  _measure.setText(text);
  return _measure.heightForWidth(width);
}

int QuoteTextLabel::length() const {
  if (textFormat() != Qt::RichText) return int(_full.size());
  QTextDocument document;
  document.setHtml(_full);
  // The count includes the final paragraph mark: "abc" counts as 4.
  return document.characterCount() - 1;
}

QString QuoteTextLabel::head(int end) const {
  if (textFormat() != Qt::RichText) {
    // Steps back rather than split a surrogate pair: with one at 4 and 5, an end of 5 becomes 4.
    if (end > 0 && _full.at(end - 1).isHighSurrogate()) --end;
    QString kept = _full.left(end);
    while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
    return kept + kEllipsis;
  }
  // Cut inside the document, so that the kept part keeps its formatting.
  QTextDocument document;
  document.setHtml(_full);
  QTextCursor cursor(&document);
  cursor.setPosition(end);
  cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  // Spaces and paragraph breaks before the cut go, so the ellipsis follows the last word directly.
  while (cursor.position() > 0 && document.characterAt(cursor.position() - 1).isSpace())
    cursor.deletePreviousChar();
  cursor.insertText(kEllipsis);
  return document.toHtml();
}

}  // namespace lumra::conversation
