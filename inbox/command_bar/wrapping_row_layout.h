#pragma once

#include <QLayout>
#include <QList>

namespace lumra::inbox {

// Lays its items out left to right and starts a new line where the next one would not fit; an
// item wider than the row gets the row's width. It never asks for more width than it is given,
// only for the height its lines take.
class WrappingRowLayout final : public QLayout {
 public:
  WrappingRowLayout(QWidget* parent, int spacing);
  ~WrappingRowLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(_items.size()); }
  QLayoutItem* itemAt(int index) const override { return _items.value(index); }
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items in `rect` when `apply`; returns the height the lines take.
  int arrange(const QRect& rect, bool apply) const;

  QList<QLayoutItem*> _items;
  int _spacing;
};

}  // namespace lumra::inbox
