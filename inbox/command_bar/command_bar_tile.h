#pragma once

#include <QStyledItemDelegate>

namespace lumra::inbox {

// Paints one palette row: the icon, the row text on one line cut with an ellipsis, then the
// suggestion's muted subtitle or the command's shortcuts as key caps; the focused row lit.
class CommandBarTile final : public QStyledItemDelegate {
 public:
  static constexpr int kRowHeight = 54;

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace lumra::inbox
