#pragma once

#include <QTextDocument>
#include <QWidget>

#include "conversation/message_list/selection_hook.h"

namespace lumra::conversation {

// Plain text of a message row that joins the list's selection. Mouse presses pass through to the
// list, which owns the selection.
class SelectableText : public QWidget, public SelectionHook {
  Q_OBJECT
 public:
  explicit SelectableText(QWidget* parent = nullptr);

  void setText(const QString& text);
  QString text() const { return _document.toPlainText(); }
  // For styled text; call updateGeometry() after changing it.
  QTextDocument& document() { return _document; }
  int length() const { return int(text().size()); }

  // The character offset nearest `pos` (in this widget's coordinates).
  int offsetAt(QPoint pos) const;
  // Highlights [start, end); an empty range clears the highlight.
  void setSelection(int start, int end);
  QString selectedText() const;

  QWidget* selectionView() override { return this; }
  QString selectionText() const override { return text(); }
  int selectionOffsetAt(QPoint pos) const override { return offsetAt(pos); }
  void setSelectionRange(int start, int end) override { setSelection(start, end); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void layOut(int width) const;

  mutable QTextDocument _document;
  // The unwrapped text's width, worked out once per content and font: finding it lays the text
  // out again, and layouts ask for the size hint many times.
  mutable int _idealWidth = -1;
  int _selectionStart = 0;
  int _selectionEnd = 0;
};

}  // namespace lumra::conversation
