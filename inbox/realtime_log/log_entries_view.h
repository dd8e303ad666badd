#pragma once

#include <QListView>
#include <QTextLayout>
#include <memory>

namespace lumra::inbox {

// The log's entries, one row each under a divider line, drawn as selectable text: a drag selects
// part of an entry and the copy key copies that part (the whole current entry while nothing is
// selected). Rows are painted, never built as widgets, so only the rows in view cost anything.
class LogEntriesView final : public QListView {
 public:
  static constexpr int kPadding = 6;

  explicit LogEntriesView(QWidget* parent = nullptr);

  QString selectedText() const;
  // Entries replaced: the selection goes with them.
  void reset() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  class Delegate;
  friend class Delegate;

  // The entry's text laid out in the given width, its line breaks kept within one layout.
  static std::unique_ptr<QTextLayout> laidOut(const QString& text, const QFont& font, int width);
  static QRect textRect(QRect row);
  // The character offset of an entry nearest `pos` (in the viewport): its start above it, its
  // end below it.
  int offsetAt(int row, QPoint pos) const;
  void select(int row, int anchor, int focus);

  Delegate* _delegate;
  int _row = -1;
  int _anchor = 0;
  int _focus = 0;
  bool _selecting = false;
};

}  // namespace lumra::inbox
