/*
 * Shows a bell button with a count pill laid over it and opens the reminders panel on a click. Two
 * independent states drive the look: the list of due ids sets the badge through a subscription,
 * and `_panel` picks the icon. Whoever changes `_panel` has to call `updateIcon` afterwards, since
 * nothing else watches it.
 */
#include "inbox/chats/reminders/reminders_button.h"

#include <QPainter>

#include "core/assets/asset_images.h"
#include "core/ui/button.h"
#include "core/ui/popover.h"
#include "core/ui/theme.h"
#include "inbox/chats/reminders/reminders_view.h"
#include "inbox/chats/tile/unread_badge.h"

namespace lumra::inbox {

namespace {
constexpr int kBadgeMinWidth = 16;
constexpr int kBadgeInset = 2;
constexpr int kBadgeFontSize = 10;
constexpr int kBadgePaddingX = 4;
}  // namespace

// The count pill over the bell's top-right corner; clicks go through to the bell.
class RemindersButton::Badge final : public QWidget {
 public:
  explicit Badge(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = core::ui::appTheme().typography.font(core::ui::TextSize::xs);
    f.setPixelSize(kBadgeFontSize);
    setFont(f);
  }

  const QString& text() const { return _text; }
  void setText(const QString& text) {
    _text = text;
    const QFontMetrics metrics(font());
    const int height = metrics.height();
    // The pill grows with its text but not below the minimum: a text 6 px wide needs 6 + 8 = 14
    // and gets 16, one 14 px wide gets 22.
    resize(qMax(kBadgeMinWidth, metrics.horizontalAdvance(text) + 2 * kBadgePaddingX), height);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& colors = core::ui::appTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors.destructive);
    // Half the height as radius makes the short sides full half circles.
    const qreal radius = height() / 2.0;
    painter.drawRoundedRect(rect(), radius, radius);
    painter.setPen(colors.accent);
    painter.drawText(rect(), Qt::AlignCenter, _text);
  }

 private:
  QString _text;
};

RemindersButton::RemindersButton(RemindersPanelServices services, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _button(new core::ui::Button(QString(), core::ui::ButtonVariant::ghost, this)),
      _badge(new Badge(this)) {
  _button->setButtonSize(core::ui::ButtonSize::icon);
  _button->setIconSize(QSize(kIconSize, kIconSize));
  // Like the rest of the header it takes no keyboard focus: a click leaves the keys with the page.
  _button->setFocusPolicy(Qt::NoFocus);
  // Asked for only after the button and icon sizes are set, as the hint depends on them. The badge
  // lies on top and adds nothing to the size.
  setFixedSize(_button->sizeHint());
  connect(_button, &QAbstractButton::clicked, this, [this] { openPanel(); });
  _due = _services.reminders.dueReminderIds().listen(
      [this](const std::vector<qint64>&) { updateBadge(); });
  // The first icon and badge are set by hand, so they do not wait for a change of the due list.
  updateIcon();
  updateBadge();
}

QString RemindersButton::badgeText() const {
  // `isVisibleTo` tells whether the badge itself is hidden even when the window is not on screen
  // yet. The check is needed because a hidden badge keeps its last text.
  return _badge->isVisibleTo(this) ? _badge->text() : QString();
}

void RemindersButton::openPanel() {
  // A click while the panel is open must not put a second one over it.
  if (_panel) return;
  auto* panel = RemindersView::show(_button, _services);
  _panel = panel;
  connect(panel, &core::ui::OverlayEntry::dismissed, this, [this] {
    // Cleared here rather than left to the QPointer, which turns null only when the panel is
    // deleted; the icon drawn next must already see it as closed.
    _panel = nullptr;
    updateIcon();
  });
  updateIcon();
}

void RemindersButton::updateIcon() {
  const auto& image =
      _panel ? core::assets::icons::notifications : core::assets::icons::notificationsOutline;
  // Rendered at the screen's current pixel ratio and theme colour, both read only when this runs.
  _button->setIcon(QIcon(image.svg(QSize(kIconSize, kIconSize),
                                   core::ui::appTheme().colors.foreground, devicePixelRatioF())));
}

void RemindersButton::updateBadge() {
  const auto count = static_cast<int>(_services.reminders.dueReminderIds().value().size());
  _badge->setVisible(count > 0);
  if (count == 0) return;
  _badge->setText(UnreadBadge::text(count));
  // Placed after the text is set, because that changes the width. In a 32 px wide button a 16 px
  // badge starts at 32 - 2 - 16 = 14.
  _badge->move(width() - kBadgeInset - _badge->width(), kBadgeInset);
  _badge->raise();
}

}  // namespace lumra::inbox
