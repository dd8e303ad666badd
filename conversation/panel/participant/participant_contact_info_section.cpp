/*
 * Turns a list of contact items into a column of buttons, one per item and in the order given. A
 * button takes over the item's icon, label and action; the label and font are kept in the
 * QAbstractButton base, where both the size hint and the painting read them.
 */
#include "conversation/panel/participant/participant_contact_info_section.h"

#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {
constexpr int kLabelPx = 13;
constexpr int kVerticalPadding = 6;

QFont labelFont() {
  QFont font = core::ui::appTheme().typography.font(core::ui::TextSize::sm, QFont::Medium);
  // The pixel size replaces the size that came with the theme font.
  font.setPixelSize(kLabelPx);
  return font;
}
}  // namespace

ParticipantContactButton::ParticipantContactButton(ParticipantContactItem item, QWidget* parent)
    : QAbstractButton(parent), _icon(item.icon) {
  setText(item.label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setFont(labelFont());
  // An item may come without an action; pressing its button then does nothing.
  connect(this, &QAbstractButton::clicked, this, [action = std::move(item.action)] {
    if (action) action();
  });
}

QSize ParticipantContactButton::sizeHint() const {
  const QFontMetrics metrics(font());
  // A label 80 wide and 15 high gives 16 + 7 + 80 = 103 by 16 + 2 * 6 = 28.
  return {kIconSize + kGap + metrics.horizontalAdvance(text()),
          qMax(kIconSize, metrics.height()) + 2 * kVerticalPadding};
}

void ParticipantContactButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor color = QColor::fromRgba(kLabelColor);
  // Centres the icon: at a height of 28 it starts at (28 - 16) / 2 = 6.
  const int top = (height() - kIconSize) / 2;
  painter.drawPixmap(QRect(0, top, kIconSize, kIconSize),
                     _icon.svg(QSize(kIconSize, kIconSize), color, devicePixelRatioF()));
  painter.setPen(underMouse() ? color.lighter(120) : color);
  painter.drawText(rect().adjusted(kIconSize + kGap, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
}

ParticipantContactInfoSection::ParticipantContactInfoSection(
    std::vector<ParticipantContactItem> items, QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (auto& item : items) {
    auto* button = new ParticipantContactButton(std::move(item), this);
    _buttons.push_back(button);
    column->addWidget(button, 0, Qt::AlignLeft);
  }
}

}  // namespace lumra::conversation
