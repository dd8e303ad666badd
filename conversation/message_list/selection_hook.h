#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

namespace lumra::conversation {

// What a view in a message row implements to join the list's text selection: a drag that starts
// in one row's text and ends in another's selects everything between, in list order. The list
// finds these views in its rows, asks where a point falls in their text and tells each which part
// of it is selected. Views that must stay out of a selection (times, author names, bands,
// buttons, badges) simply do not implement it. Such a view passes the presses it does not use
// itself on to the list, which owns the selection.
class SelectionHook {
 public:
  virtual ~SelectionHook() = default;

  virtual QWidget* selectionView() = 0;
  // The text as it is copied; offsets count its characters.
  virtual QString selectionText() const = 0;
  // The character offset nearest `pos`, in the view's coordinates.
  virtual int selectionOffsetAt(QPoint pos) const = 0;
  // Highlights [start, end); an empty range clears the highlight.
  virtual void setSelectionRange(int start, int end) = 0;

  int selectionLength() const { return int(selectionText().size()); }

  // The hooks in `row` (the row itself included) that are shown, top to bottom, then left to
  // right.
  static QList<SelectionHook*> within(QWidget* row);
};

}  // namespace lumra::conversation
