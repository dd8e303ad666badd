/*
 * Builds a row of labels and a check button from one reminder, and turns mouse events into the two
 * callbacks it was given. Enter and leave events drive `setHovered`, which swaps the time for the
 * button and repaints the background. The texts are set once in the constructor, so a changed
 * reminder needs a new tile.
 */
#include "inbox/chats/reminders/reminder_notification_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/button.h"
#include "core/ui/painting.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"
#include "core/utils/utils.h"

namespace lumra::inbox {

namespace {
constexpr int kCheckGlyph = 14;
}  // namespace

ReminderNotificationTile::ReminderNotificationTile(const features::ReminderEntity& reminder,
                                                   const QString& name,
                                                   std::function<void()> onDone,
                                                   std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), _onPressed(std::move(onPressed)) {
  using core::ui::TextSize;
  const auto& theme = core::ui::appTheme();
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(theme.spacingPx(2), theme.spacingPx(1.5), theme.spacingPx(2),
                             theme.spacingPx(1.5));
  layout->setSpacing(theme.spacingPx(2));

  auto* body = new QVBoxLayout;
  body->setSpacing(theme.spacingPx(0.5));
  body->addWidget(core::ui::makeLabel(name, TextSize::xs, theme.colors.mutedForeground, this));
  auto* text = core::ui::makeLabel(reminder.text, TextSize::sm, theme.colors.foreground, this);
  text->setWordWrap(true);
  body->addWidget(text);
  // The stretch of 1 gives the body all spare width, which leaves the time or the button at the
  // right edge.
  layout->addLayout(body, 1);

  _time = core::ui::makeLabel(core::Utils::getReminderTime(reminder.date), TextSize::xs,
                              theme.colors.mutedForeground, this);
  layout->addWidget(_time, 0, Qt::AlignVCenter);

  _done = new core::ui::Button(QString(), core::ui::ButtonVariant::ghost, this);
  _done->setButtonSize(core::ui::ButtonSize::icon);
  // The check mark is a character of the icon font, so the button needs this font for the text
  // below to show as the glyph.
  _done->setFont(core::BootstrapIcons::app().font(kCheckGlyph));
  _done->setText(core::BootstrapIcons::app().glyph("check-lg"));
  _done->setToolTip(QStringLiteral("Done"));
  // Hidden explicitly, or Qt would show it together with the tile; `setHovered` does nothing for a
  // state already held, so it would not correct the start.
  _done->hide();
  // The button handles its own clicks, so marking a reminder as done does not also count as a
  // press on the tile.
  connect(_done, &QAbstractButton::clicked, this, [onDone = std::move(onDone)] { onDone(); });
  layout->addWidget(_done, 0, Qt::AlignVCenter);
}

void ReminderNotificationTile::setHovered(bool hovered) {
  if (_hovered == hovered) return;
  _hovered = hovered;
  _done->setVisible(hovered);
  // A hidden widget takes no room in the layout, so the time and the button share one place and
  // the body's width follows whichever is shown.
  _time->setVisible(!hovered);
  update();
}

void ReminderNotificationTile::paintEvent(QPaintEvent*) {
  // Without the pointer over it the tile paints no background, and what lies beneath shows
  // through.
  if (!_hovered) return;
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  core::ui::paintSurface(painter, rect(), theme.radiusMd(), theme.colors.accent,
                         QColor(0, 0, 0, 0));
}

void ReminderNotificationTile::enterEvent(QEnterEvent* event) {
  setHovered(true);
  QWidget::enterEvent(event);
}

void ReminderNotificationTile::leaveEvent(QEvent* event) {
  setHovered(false);
  QWidget::leaveEvent(event);
}

void ReminderNotificationTile::mousePressEvent(QMouseEvent* event) {
  // The base class is not called, as it would ignore the event and pass it to the parent; an
  // accepted press makes Qt send the release here too. A press of another button resets the flag.
  _pressed = event->button() == Qt::LeftButton;
}

void ReminderNotificationTile::mouseReleaseEvent(QMouseEvent* event) {
  // Dragging off the tile before letting go cancels the click.
  const bool clicked = _pressed && rect().contains(event->position().toPoint());
  // Cleared before the callback, which comes last so that no member is used after it.
  _pressed = false;
  if (clicked) _onPressed();
}

}  // namespace lumra::inbox
