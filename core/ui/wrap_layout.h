#pragma once

#include <QLayout>
#include <vector>

namespace lumra::core::ui {

// Lays its items out left to right and starts a new row where the next one would not fit;
// its height follows the width it is given.
class WrapLayout final : public QLayout {
 public:
  WrapLayout(int spacing, int runSpacing, QWidget* parent = nullptr);
  ~WrapLayout() override;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(_items.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;
  Qt::Orientations expandingDirections() const override { return {}; }

 private:
  // Places the items in `rect` (only measures when `apply` is false); answers the height used.
  int arrange(const QRect& rect, bool apply) const;

  int _spacing;
  int _runSpacing;
  std::vector<QLayoutItem*> _items;
};

}  // namespace lumra::core::ui
