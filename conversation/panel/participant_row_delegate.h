#pragma once

#include <QStyledItemDelegate>

namespace lumra::conversation {

// A member row: avatar, the name cut with an ellipsis and a chevron; nothing while the
// person's record is missing.
class ParticipantRowDelegate final : public QStyledItemDelegate {
 public:
  static constexpr int kAvatarSize = 36;
  static constexpr int kRowHeight = 48;

  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace lumra::conversation
