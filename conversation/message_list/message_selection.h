#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "conversation/message_list/selection_hook.h"

namespace lumra::conversation {

class MessageListLayout;

// A text selection that runs across the rows of a message list, from an anchor to a focus
// point in list order (top to bottom). It is kept by item key, so it survives rows being
// dropped and rebuilt as they scroll out and back in; the texts of a dropped row are
// remembered for copying while the selection lasts.
class MessageSelection {
 public:
  struct Point {
    QString key;
    int text = 0;  // which of the row's selectable texts, top to bottom
    int offset = 0;
  };
  // The selectable texts of a built row, top to bottom; empty when the row is not built.
  using RowTexts = std::function<QList<SelectionHook*>(const QString& key)>;

  MessageSelection(const MessageListLayout& layout, RowTexts rowTexts);

  void begin(Point anchor);
  void extendTo(Point focus);
  void clear();
  bool isEmpty() const;

  // The selected text as plain text: a row's texts one per line, rows in list order.
  QString text() const;
  // Highlights the selected part of every built row and clears the others.
  void apply(const QList<QString>& builtKeys) const;
  // Before a row goes: keep what it shows while a selection covers it.
  void rowDropping(const QString& key);

 private:
  // Anchor and focus ordered top to bottom; none while either's item is gone.
  std::optional<std::pair<Point, Point>> ordered() const;
  QStringList textsOf(const QString& key) const;
  // The [start, end) of text `textIndex` of the item at `index` that the selection covers.
  std::pair<int, int> coveredRange(int index, int textIndex, int length,
                                   const std::pair<Point, Point>& range) const;

  const MessageListLayout& _layout;
  RowTexts _rowTexts;
  std::optional<Point> _anchor;
  std::optional<Point> _focus;
  QHash<QString, QStringList> _droppedTexts;
};

}  // namespace lumra::conversation
