/*
 * Draws list rows as wrapped text and lets the mouse select characters within one row. The
 * delegate measures and paints, and offsetAt turns a mouse position into a character offset; all
 * three use laidOut and textRect, so wrapping, painting and hit testing agree. The selection is a
 * row with an anchor and a focus offset, changed through select, which repaints the viewport.
 */
#include "inbox/realtime_log/log_entries_view.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTextLine>
#include <cmath>

#include "core/ui/theme.h"

namespace lumra::inbox {

class LogEntriesView::Delegate final : public QStyledItemDelegate {
 public:
  explicit Delegate(LogEntriesView& view) : QStyledItemDelegate(&view), _view(view) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Measures with the viewport's width, since the row's height depends on where its text wraps.
    const int width = _view.viewport()->width();
    const auto layout =
        laidOut(index.data().toString(), option.font, textRect({0, 0, width, 0}).width());
    // Adds the padding above and below and one pixel for the divider: text 14.2 high gives 15 + 12
    // + 1 = 28. The height is rounded up so that the last line is not cut.
    return {width, int(std::ceil(layout->boundingRect().height())) + 2 * kPadding + 1};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override {
    painter->save();
    painter->setPen(core::ui::appTheme().colors.border);
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
    const QRect text = textRect(option.rect);
    const auto layout = laidOut(index.data().toString(), option.font, text.width());
    QList<QTextLayout::FormatRange> selections;
    // A drag may run backwards: anchor 9 and focus 4 give start 4, end 9 and a length of 5.
    const auto [start, end] = std::minmax(_view._anchor, _view._focus);
    if (index.row() == _view._row && end > start) {
      QTextCharFormat format;
      format.setBackground(option.palette.highlight());
      format.setForeground(option.palette.highlightedText());
      selections.append({start, end - start, format});
    }
    painter->setPen(option.palette.color(QPalette::Text));
    layout->draw(painter, text.topLeft(), selections);
    painter->restore();
  }

 private:
  const LogEntriesView& _view;
};

LogEntriesView::LogEntriesView(QWidget* parent)
    : QListView(parent), _delegate(new Delegate(*this)) {
  setItemDelegate(_delegate);
  setSelectionMode(QAbstractItemView::NoSelection);
  setCursor(Qt::IBeamCursor);
  viewport()->setCursor(Qt::IBeamCursor);
}

std::unique_ptr<QTextLayout> LogEntriesView::laidOut(const QString& text, const QFont& font,
                                                     int width) {
  QString shown = text;
  // Swaps one character for one, so offsets in the layout are also valid in the original text,
  // which selectedText relies on.
  shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
  auto layout = std::make_unique<QTextLayout>(shown, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  qreal y = 0;
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    // Keeps the line width positive even when the view is narrower than its padding.
    line.setLineWidth(std::max(1, width));
    line.setPosition({0, y});
    y += line.height();
  }
  layout->endLayout();
  return layout;
}

QRect LogEntriesView::textRect(QRect row) {
  // Takes one pixel more off the bottom for the divider; a row 28 high leaves 28 - 6 - 7 = 15 for
  // the text, the inverse of the sum in sizeHint.
  return row.adjusted(kPadding, kPadding, -kPadding, -kPadding - 1);
}

int LogEntriesView::offsetAt(int row, QPoint pos) const {
  const QModelIndex index = model()->index(row, 0);
  const QString text = index.data().toString();
  const QRect rect = textRect(visualRect(index));
  const auto layout = laidOut(text, font(), rect.width());
  const QPoint local = pos - rect.topLeft();
  if (local.y() < 0 || layout->lineCount() == 0) return 0;
  for (int i = 0; i < layout->lineCount(); ++i) {
    const QTextLine line = layout->lineAt(i);
    if (local.y() < line.y() + line.height()) return line.xToCursor(local.x());
  }
  return int(text.size());
}

void LogEntriesView::select(int row, int anchor, int focus) {
  _row = row;
  _anchor = anchor;
  _focus = focus;
  viewport()->update();
}

void LogEntriesView::reset() {
  QListView::reset();
  // Row -1 means no selection. Appended rows do not reset the view, so a selection survives them.
  select(-1, 0, 0);
}

QString LogEntriesView::selectedText() const {
  if (_row < 0 || _row >= model()->rowCount()) return {};
  const auto [start, end] = std::minmax(_anchor, _focus);
  return model()->index(_row, 0).data().toString().mid(start, end - start);
}

void LogEntriesView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
  setFocus(Qt::MouseFocusReason);
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  // The pressed entry becomes current, which is the one the base class copies while nothing is
  // selected.
  setCurrentIndex(index);
  if (!index.isValid()) return select(-1, 0, 0);
  const int offset = offsetAt(index.row(), pos);
  // Anchor and focus start out equal, an empty selection, so a plain click clears the previous
  // one.
  select(index.row(), offset, offset);
  _selecting = true;
}

void LogEntriesView::mouseMoveEvent(QMouseEvent* event) {
  if (!_selecting) return QListView::mouseMoveEvent(event);
  // Stays with the pressed row even when the pointer is over another; offsetAt then gives the
  // start or the end of the entry.
  select(_row, _anchor, offsetAt(_row, event->position().toPoint()));
}

void LogEntriesView::mouseReleaseEvent(QMouseEvent* event) {
  if (!_selecting) return QListView::mouseReleaseEvent(event);
  _selecting = false;
}

// A double click selects nothing more and opens no editor.
void LogEntriesView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Counts as a fresh press, so a drag can begin from it as well.
  mousePressEvent(event);
}

void LogEntriesView::keyPressEvent(QKeyEvent* event) {
  // An empty selection falls through to QListView, which handles the copy key itself.
  if (event->matches(QKeySequence::Copy) && !selectedText().isEmpty()) {
    QApplication::clipboard()->setText(selectedText());
    event->accept();
    return;
  }
  QListView::keyPressEvent(event);
}

}  // namespace lumra::inbox
