/*
 * Lays out one reaction pill and handles its painting and mouse input. The constructor decides
 * once between an avatar stack and a number, so later steps check _stack and loop over _avatars,
 * which stay null and empty in the number form. Changes of the row's theme arrive through a
 * subscription and go to the avatars, the stack's border and the pill itself. Hover and press only
 * alter flags that paintEvent() turns into a shade.
 */
#include "conversation/messages/reactions/reaction_badge.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include "conversation/messages/reactions/reaction_avatar.h"
#include "core/ui/painting.h"
#include "core/ui/stacked_row.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

constexpr int kInsetX = 5;
constexpr int kInsetY = 1;
constexpr int kEmojiGap = 5;
constexpr int kCountGap = 4;

}  // namespace

ReactionBadge::ReactionBadge(MessageRowServices& services,
                             core::ValueNotifier<CurrentMessageTheme>& rowTheme, QWidget* emoji,
                             std::vector<qint64> participantIds, std::function<void()> onPressed,
                             QWidget* parent)
    : QWidget(parent),
      _onPressed(std::move(onPressed)),
      _highlighted(rowTheme.value().isHighlighted) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(kInsetX, kInsetY, kInsetX, kInsetY);
  row->setSpacing(0);
  emoji->setParent(this);
  // The children let the mouse through, so hover, press and release reach the badge wherever the
  // cursor is over it.
  emoji->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(emoji, 0, Qt::AlignVCenter);
  row->addSpacing(kEmojiGap);
  // Three reactors still get three avatars; a fourth replaces them with the text "4".
  if (int(participantIds.size()) < kCountFrom) {
    std::vector<QWidget*> children;
    for (const auto id : participantIds) {
      _avatars.push_back(new ReactionAvatar(services, id, _highlighted));
      children.push_back(_avatars.back());
    }
    _stack = new core::ui::StackedRow(std::move(children), this);
    _stack->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The row paints its avatars through itself and keeps their pictures.
    for (auto* avatar : _avatars)
      connect(avatar, &ReactionAvatar::pictureChanged, _stack, &core::ui::StackedRow::refresh);
    row->addWidget(_stack, 0, Qt::AlignVCenter);
  } else {
    auto* count =
        core::ui::makeLabel(QString::number(participantIds.size()), core::ui::TextSize::sm,
                            core::ui::appTheme().colors.mutedForeground, this);
    count->setAlignment(Qt::AlignCenter);
    count->setFixedHeight(core::ui::StackedRow::kSize);
    count->setAttribute(Qt::WA_TransparentForMouseEvents);
    _count = count;
    row->addWidget(count, 0, Qt::AlignVCenter);
    row->addSpacing(kCountGap);
  }
  // Gives the new stack its border colour now; the listener below takes care of later theme
  // changes.
  setHighlighted(_highlighted);
  _themeSubscription = rowTheme.listen(
      [this](const CurrentMessageTheme& theme) { setHighlighted(theme.isHighlighted); });
}

QColor ReactionBadge::backgroundColor() const {
  const auto& colors = core::ui::appTheme().colors;
  return _highlighted ? core::ui::withOpacity(colors.background, 0.5) : colors.secondary;
}

void ReactionBadge::setHighlighted(bool highlighted) {
  _highlighted = highlighted;
  for (auto* avatar : _avatars) avatar->setHighlighted(highlighted);
  // The border takes the pill's resting colour; the hover and press shades are not passed on.
  if (_stack) _stack->setBorderColor(backgroundColor());
  update();
}

void ReactionBadge::press() {
  if (_onPressed) _onPressed();
}

void ReactionBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto& colors = core::ui::appTheme().colors;
  // The kit's secondary button feedback, over this badge's own colour.
  const QColor fill = _pressed   ? core::ui::blend(backgroundColor(), colors.foreground, 0.14)
                      : _hovered ? core::ui::blend(backgroundColor(), colors.foreground, 0.07)
                                 : backgroundColor();
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  // Half the height as radius makes both ends semicircles: a badge 22 high gets a radius of 11.
  const qreal radius = height() / 2.0;
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
}

void ReactionBadge::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QWidget::enterEvent(event);
}

void ReactionBadge::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QWidget::leaveEvent(event);
}

void ReactionBadge::mousePressEvent(QMouseEvent* event) {
  // The base class ignores other buttons, so a secondary press can travel on to the row behind. A
  // left press stays accepted here and does not reach the row.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  _pressed = true;
  update();
}

void ReactionBadge::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  // Qt sends the release to the widget that took the press, even with the cursor elsewhere, so
  // dragging off the badge before letting go cancels the press.
  const bool inside = rect().contains(event->position().toPoint());
  _pressed = false;
  update();
  // The callback runs last, once the pressed look has been cleared.
  if (inside) press();
}

}  // namespace lumra::conversation
