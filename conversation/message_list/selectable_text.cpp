/*
 * Draws text from a document and answers the size and hit-test questions that depend on its
 * wrapping. They all share that one document, and a size question may leave it wrapped at another
 * width, so painting and hit testing first lay it out at the widget's own width. The selection is
 * two offsets applied while painting, which leaves the document unchanged.
 */
#include "conversation/message_list/selectable_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextCursor>
#include <cmath>

namespace lumra::conversation {

SelectableText::SelectableText(QWidget* parent) : QWidget(parent) {
  _document.setDocumentMargin(0);
  _document.setDefaultFont(font());
  setCursor(Qt::IBeamCursor);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  QSizePolicy policy = sizePolicy();
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Also catches edits made directly through `document()`.
  connect(&_document, &QTextDocument::contentsChanged, this, [this] { _idealWidth = -1; });
}

void SelectableText::setText(const QString& text) {
  _document.setPlainText(text);
  // The old offsets counted characters of the previous text.
  _selectionStart = _selectionEnd = 0;
  updateGeometry();
  update();
}

void SelectableText::layOut(int width) const {
  // Setting the width lays the text out again, so an unchanged width is skipped.
  if (_document.textWidth() != width) _document.setTextWidth(width);
}

int SelectableText::heightForWidth(int width) const {
  layOut(width);
  return int(std::ceil(_document.size().height()));
}

QSize SelectableText::sizeHint() const {
  // As wide as the text wants, up to a comfortable line length; wrapped beyond it.
  if (_idealWidth < 0) {
    // A width of -1 turns wrapping off, so the ideal width is that of the longest unwrapped line.
    _document.setTextWidth(-1);
    _idealWidth = int(std::ceil(_document.idealWidth()));
  }
  // An ideal width of 240.3 gives 241; one of 900 gives 600, and the height is then that of the
  // wrapped text.
  const int width = std::min(_idealWidth, 600);
  return {width, heightForWidth(width)};
}

QSize SelectableText::minimumSizeHint() const {
  return {0, heightForWidth(width())};
}

int SelectableText::offsetAt(QPoint pos) const {
  layOut(width());
  // The fuzzy hit gives the nearest position even for a point beside the text, where an exact one
  // would give -1.
  return _document.documentLayout()->hitTest(pos, Qt::FuzzyHit);
}

void SelectableText::setSelection(int start, int end) {
  start = std::clamp(start, 0, length());
  end = std::clamp(end, start, length());
  if (start == _selectionStart && end == _selectionEnd) return;
  _selectionStart = start;
  _selectionEnd = end;
  update();
}

QString SelectableText::selectedText() const {
  return text().mid(_selectionStart, _selectionEnd - _selectionStart);
}

void SelectableText::paintEvent(QPaintEvent*) {
  layOut(width());
  QPainter painter(this);
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette = palette();
  // The document layout draws with the palette's Text colour, while the widget's own foreground
  // role may be another.
  context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
  if (_selectionEnd > _selectionStart) {
    QTextCursor cursor(&_document);
    cursor.setPosition(_selectionStart);
    cursor.setPosition(_selectionEnd, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    format.setBackground(palette().highlight());
    format.setForeground(palette().highlightedText());
    context.selections.append({cursor, format});
  }
  _document.documentLayout()->draw(&painter, context);
}

void SelectableText::resizeEvent(QResizeEvent* event) {
  layOut(width());
  QWidget::resizeEvent(event);
}

void SelectableText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    _document.setDefaultFont(font());
    _idealWidth = -1;
    updateGeometry();
  }
  QWidget::changeEvent(event);
}

}  // namespace lumra::conversation
