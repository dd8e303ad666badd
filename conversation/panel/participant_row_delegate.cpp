/*
 * Paints one row of the members list from the model's roles: hasRecordRole decides whether
 * anything is drawn, then come the picture and the name. The avatar is placed from the left edge
 * and the chevron from the right, and the name gets the width left between them. The painter is
 * shared with the view's other rows, so its state is saved first and restored at the end.
 */
#include "conversation/panel/participant_row_delegate.h"

#include <QPainter>

#include "conversation/panel/participants_list_model.h"
#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

constexpr int kPadding = 8;
constexpr int kChevronSize = 14;

}  // namespace

void ParticipantRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  if (!index.data(ParticipantsListModel::hasRecordRole).toBool()) return;
  const auto& theme = core::ui::appTheme();
  const QRect row = option.rect;
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (option.state.testFlag(QStyle::State_MouseOver)) {
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.colors.accent);
    painter->drawRoundedRect(QRectF(row).adjusted(2, 2, -2, -2), theme.radiusMd(), theme.radiusMd());
  }
  // The + 1 makes up for QRect::center() rounding down: in a 48 high row at top 0 the center is
  // 23, so the circle starts at 23 - 18 + 1 = 6 and leaves 6 above and below.
  const QRectF circle(row.left() + kPadding, row.center().y() - kAvatarSize / 2.0 + 1,
                      kAvatarSize, kAvatarSize);
  // The picture is borrowed from the model's row for this call only.
  if (const auto* avatar = static_cast<const core::ui::AvatarPicture*>(
          index.data(ParticipantsListModel::avatarRole).value<const void*>()))
    avatar->paint(*painter, circle);
  const QRect chevron(row.right() - kPadding - kChevronSize, row.top(), kChevronSize, row.height());
  painter->setFont(core::BootstrapIcons::app().font(kChevronSize));
  painter->setPen(theme.colors.mutedForeground);
  painter->drawText(chevron, Qt::AlignCenter, core::BootstrapIcons::app().glyph("chevron-right"));
  const QFont font = theme.typography.font(core::ui::TextSize::sm);
  painter->setFont(font);
  painter->setPen(theme.colors.foreground);
  // In a row from 0 to 300 the text starts at 44 + 8 = 52, the chevron at 299 - 8 - 14 = 277, and
  // the name gets 277 - 8 - 52 = 217.
  const int textLeft = static_cast<int>(circle.right()) + kPadding;
  const QRect text(textLeft, row.top(), chevron.left() - kPadding - textLeft, row.height());
  painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideRight,
                                                  text.width()));
  painter->restore();
}

// The width is left at 0; paint() takes the real one from option.rect.
QSize ParticipantRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  return {0, kRowHeight};
}

}  // namespace lumra::conversation
