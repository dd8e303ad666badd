/*
 * Draws a palette row by narrowing the free space from both ends: the icon moves `left` inwards,
 * the shortcuts move `right` inwards, and text and subtitle share what remains. The content comes
 * from the model's roles. A role without a value takes no room, so the same code serves command
 * rows and suggestion rows.
 */
#include "inbox/command_bar/command_bar_tile.h"

#include <QPainter>
#include <QPixmap>

#include "core/ui/key_caption.h"
#include "core/ui/painting.h"
#include "core/ui/theme.h"
#include "inbox/command_bar/command_bar_list_model.h"

namespace lumra::inbox {

namespace {

// One shortcut's key caps, right-aligned at `right`; returns the left edge they took.
int paintShortcut(QPainter& painter, const QStringList& keys, int right, int centreY) {
  const int gap = core::ui::appTheme().spacingPx(1);
  int x = right;
  // Goes backwards because only the right edge is known. With caps 20 wide, a gap of 4 and `right`
  // at 300, two keys start at 280 and 256, and 252 is returned, since a gap is also taken after
  // the leftmost cap.
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
    const QSize cap = core::ui::KeyCaption::capSize(*key, core::ui::KeyCaption::capSize("W").height());
    x -= cap.width();
    core::ui::KeyCaption::paintCap(painter, QRectF(QPointF(x, centreY - cap.height() / 2.0), cap), *key);
    x -= gap;
  }
  return x;
}

}  // namespace

QSize CommandBarTile::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), kRowHeight};
}

void CommandBarTile::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
  const auto& theme = core::ui::appTheme();
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRect row = option.rect.adjusted(theme.spacingPx(1), 2, -theme.spacingPx(1), -2);
  if (index.data(CommandBarListModel::FocusedRole).toBool())
    core::ui::paintSurface(*painter, row, theme.radiusMd(), theme.colors.accent, QColor(0, 0, 0, 0));

  const int padding = theme.spacingPx(3);
  int left = row.left() + padding;
  int right = row.right() - padding;
  const int centreY = row.center().y();

  if (const auto icon = index.data(CommandBarListModel::IconRole).value<QPixmap>(); !icon.isNull()) {
    // The 7 and 14 here are half and all of the model's icon size, so they must change with it.
    painter->drawPixmap(left, centreY - 7, icon);
    left += 14 + theme.spacingPx(3);
  }
  const auto shortcuts = index.data(CommandBarListModel::ShortcutsRole).toList();
  // Last shortcut first, so that they read in the command's order from left to right.
  for (auto shortcut = shortcuts.rbegin(); shortcut != shortcuts.rend(); ++shortcut)
    right = paintShortcut(*painter, shortcut->toStringList(), right, centreY) - theme.spacingPx(2);

  const QFont font = theme.typography.font(core::ui::TextSize::sm);
  const QFontMetrics metrics(font);
  const QString subtitle = index.data(CommandBarListModel::SubtitleRole).toString();
  const QFont subtitleFont = theme.typography.font(core::ui::TextSize::xs);
  const int subtitleWidth =
      subtitle.isEmpty() ? 0 : QFontMetrics(subtitleFont).horizontalAdvance(subtitle) + padding;
  // The subtitle's full width is set aside first, so a long title is cut before the subtitle is.
  // The floor of 0 covers rows too narrow for their other parts.
  const int textWidth = std::max(0, right - left - subtitleWidth);
  const QString text = metrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textWidth);
  painter->setFont(font);
  painter->setPen(theme.colors.foreground);
  // Measured after the cut, so the subtitle follows directly behind a short title.
  const QRect textBox(left, row.top(), metrics.horizontalAdvance(text), row.height());
  painter->drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text);
  if (!subtitle.isEmpty()) {
    painter->setFont(subtitleFont);
    painter->setPen(theme.colors.mutedForeground);
    const QRect subtitleBox(textBox.right() + padding, row.top(), right - textBox.right() - padding,
                            row.height());
    painter->drawText(subtitleBox, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(subtitleFont).elidedText(subtitle, Qt::ElideRight, subtitleBox.width()));
  }
  painter->restore();
}

}  // namespace lumra::inbox
