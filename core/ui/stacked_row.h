#pragma once

#include <QPixmap>
#include <QWidget>
#include <vector>

namespace lumra::core::ui {

// Overlapping circles (the avatars of a reaction badge): each child clipped to a circle with
// a border, each next one 10 further left and drawn over the previous, so the first child is
// the rightmost and lies beneath the others. Each child's picture is taken once and kept; a
// child whose look changed says so with `refresh()`.
class StackedRow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kOffsetStep = 10;
  static constexpr int kSize = 22;
  static constexpr int kBorderWidth = 2;

  explicit StackedRow(std::vector<QWidget*> children, QWidget* parent = nullptr);

  // The border follows the surface the row stands on; the theme's secondary colour by default.
  void setBorderColor(const QColor& color);
  QColor borderColor() const { return _borderColor; }
  // The children's pictures are taken again on the next paint.
  void refresh();

  // The outer circle of child `index` among `count` children.
  static QRect circleRect(int index, int count);
  static QSize rowSize(int count);
  QSize sizeHint() const override { return rowSize(int(_children.size())); }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<QWidget*> _children;
  QColor _borderColor;
  // The children's pictures as last taken, for `_picturesRatio`; empty when stale.
  std::vector<QPixmap> _pictures;
  qreal _picturesRatio = 0;
};

}  // namespace lumra::core::ui
