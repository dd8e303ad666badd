/*
 * Paints two custom buttons: a permission card with icon, title and description, and an accordion
 * header with an optional check and a chevron. Both keep their title in the button's own text and
 * take colours, fonts and spacing from the app theme at paint time. Their state setters store a
 * flag and call update, so the new look appears with the next paint event.
 */
#include "inbox/quick_setup/permission_card.h"

#include <QPainter>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/theme.h"
#include "inbox/settings/permission_icon.h"

namespace lumra::inbox {

namespace {

constexpr int kPermissionIconSize = 16;

// Icons are glyphs of an icon font, drawn as centred text. The painter keeps this font and pen
// afterwards, so callers set their own before drawing more text.
void drawIcon(QPainter& painter, QRect box, const char* glyph, const QColor& color) {
  const auto& icons = core::BootstrapIcons::app();
  painter.setFont(icons.font(kPermissionIconSize));
  painter.setPen(color);
  painter.drawText(box, Qt::AlignCenter, icons.glyph(glyph));
}

}  // namespace

PermissionCard::PermissionCard(const QString& title, const QString& description,
                               std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), _description(description) {
  setText(title);
  setCursor(Qt::PointingHandCursor);
  // The action is called without a test for emptiness, so it must be a callable function.
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

void PermissionCard::setGranted(bool granted) {
  _granted = granted;
  // A disabled button emits no clicked signal, which keeps the action from running; setting
  // granted back to false makes the card clickable again.
  setEnabled(!granted);
  update();
}

QSize PermissionCard::sizeHint() const {
  const auto& theme = core::ui::appTheme();
  const QFontMetrics title(theme.typography.font(core::ui::TextSize::sm, QFont::Medium));
  const QFontMetrics description(theme.typography.font(core::ui::TextSize::xs));
  // The five spacing units are the vertical padding: paintEvent centres the two lines, so half of
  // it falls above them and half below.
  return {400, title.height() + description.height() + theme.spacingPx(5)};
}

void PermissionCard::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  const auto& colors = theme.colors;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(isDown() ? colors.secondary.darker(115) : colors.secondary);
  painter.drawRoundedRect(rect(), theme.radiusMd(), theme.radiusMd());

  const int pad = theme.spacingPx(3);
  const QRect icon(pad, (height() - kPermissionIconSize) / 2, kPermissionIconSize,
                   kPermissionIconSize);
  paintPermissionIcon(painter, icon, _granted);
  // QRect::right() is the last column inside the rectangle, x + width - 1. With a pad of 12 the
  // icon covers columns 12 to 27, so the text starts at 39; in a card 400 wide it gets 400 - 39 -
  // 12 = 349 pixels.
  const int left = icon.right() + pad;
  const QRect texts(left, 0, width() - left - pad, height());
  const QFont titleFont = theme.typography.font(core::ui::TextSize::sm, QFont::Medium);
  const QFont descriptionFont = theme.typography.font(core::ui::TextSize::xs);
  const int titleHeight = QFontMetrics(titleFont).height();
  // Centres title and description as one block: in a height of 60 with lines of 20 and 16, the
  // title starts at (60 - 36) / 2 = 12 and the description at 32.
  const int top = (height() - titleHeight - QFontMetrics(descriptionFont).height()) / 2;
  painter.setFont(titleFont);
  painter.setPen(colors.secondaryForeground);
  painter.drawText(QRect(left, top, texts.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, text());
  painter.setFont(descriptionFont);
  painter.setPen(colors.mutedForeground);
  painter.drawText(QRect(left, top + titleHeight, texts.width(), height()), Qt::AlignLeft | Qt::AlignTop,
                   _description);
}

MessengerReadyStatus::MessengerReadyStatus(const QString& title, QWidget* parent)
    : QAbstractButton(parent) {
  setText(title);
  // The checked state doubles as the expanded state: a click flips it and emits toggled, and
  // paintEvent picks the chevron from it.
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
}

void MessengerReadyStatus::setReady(bool ready) {
  _ready = ready;
  update();
}

QSize MessengerReadyStatus::sizeHint() const {
  const auto& theme = core::ui::appTheme();
  return {400, QFontMetrics(theme.typography.font(core::ui::TextSize::base)).height() +
                   theme.spacingPx(4)};
}

void MessengerReadyStatus::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  int left = 0;
  if (_ready) {
    drawIcon(
        painter,
        QRect(0, (height() - kPermissionIconSize) / 2, kPermissionIconSize, kPermissionIconSize),
        "check-lg", grantedColor());
    // The title moves right only when the check is drawn; otherwise it starts at the left edge.
    left = kPermissionIconSize + theme.spacingPx(2);
  }
  painter.setFont(theme.typography.font(core::ui::TextSize::base, QFont::Medium));
  painter.setPen(theme.colors.foreground);
  painter.drawText(rect().adjusted(left, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
  drawIcon(painter,
           QRect(width() - kPermissionIconSize, (height() - kPermissionIconSize) / 2,
                 kPermissionIconSize, kPermissionIconSize),
           isChecked() ? "chevron-up" : "chevron-down", theme.colors.mutedForeground);
}

}  // namespace lumra::inbox
