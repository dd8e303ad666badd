#include "core/ui/button.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>

#include "core/assets/bootstrap_icons.h"
#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
constexpr qreal kPressedScale = 0.97;
constexpr int kIconExtent = 16;
}  // namespace

Button::Button(const QString& text, ButtonVariant variant, QWidget* parent)
    : QAbstractButton(parent), _variant(variant) {
  setText(text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setFont(appTheme().typography.font(TextSize::sm, QFont::Medium));
  setIconSize(QSize(kIconExtent, kIconExtent));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Button::setVariant(ButtonVariant variant) {
  _variant = variant;
  updateGeometry();
  update();
}

void Button::setButtonSize(ButtonSize size) {
  _size = size;
  updateGeometry();
  update();
}

void Button::setFillColor(const QColor& color) {
  _fillColor = color;
  update();
}

void Button::setTextColor(const QColor& color) {
  _textColor = color;
  update();
}

int Button::controlHeight() const {
  const Theme& theme = appTheme();
  return _size == ButtonSize::compact ? theme.spacingPx(8) : iconButtonExtent();
}

QSize Button::sizeHint() const {
  const Theme& theme = appTheme();
  if (_size == ButtonSize::icon) return QSize(controlHeight(), controlHeight());
  const QFontMetrics metrics(font());
  int width = metrics.horizontalAdvance(text());
  if (!icon().isNull()) width += iconSize().width() + (text().isEmpty() ? 0 : theme.spacingPx(2));
  const int padding =
      _variant == ButtonVariant::link ? 0 : theme.spacingPx(_size == ButtonSize::compact ? 3 : 4);
  return QSize(width + 2 * padding, controlHeight());
}

QColor Button::fillColor() const {
  const ColorScheme& c = appTheme().colors;
  const bool pressed = isDown();
  switch (_variant) {
    case ButtonVariant::primary:
      return withOpacity(_fillColor.isValid() ? _fillColor : c.primary, pressed    ? 0.8
                                                                        : _hovered ? 0.9
                                                                                   : 1.0);
    case ButtonVariant::secondary:
      return pressed    ? blend(c.secondary, c.foreground, 0.14)
             : _hovered ? blend(c.secondary, c.foreground, 0.07)
                        : c.secondary;
    case ButtonVariant::ghost:
      return pressed    ? blend(c.accent, c.foreground, 0.08)
             : _hovered ? c.accent
                        : QColor(0, 0, 0, 0);
    case ButtonVariant::link:
      return QColor(0, 0, 0, 0);
    case ButtonVariant::destructive:
      return withOpacity(c.destructive, pressed ? 0.8 : _hovered ? 0.9 : 1.0);
  }
  return {};
}

QColor Button::textColor() const {
  if (_textColor.isValid()) return _textColor;
  const ColorScheme& c = appTheme().colors;
  switch (_variant) {
    case ButtonVariant::primary:
      return c.primaryForeground;
    case ButtonVariant::secondary:
      return c.secondaryForeground;
    case ButtonVariant::ghost:
      return c.accentForeground;
    case ButtonVariant::link:
      return isDown() ? c.mutedForeground : c.primary;
    case ButtonVariant::destructive:
      return c.destructiveForeground;
  }
  return c.foreground;
}

void Button::paintEvent(QPaintEvent*) {
  const Theme& theme = appTheme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(0.5);

  // Press feedback: the whole button shrinks a little around its centre.
  if (isDown() && _variant != ButtonVariant::link) {
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(kPressedScale, kPressedScale);
    painter.translate(-centre);
  }

  const QRectF box = rect();
  paintSurface(painter, box, theme.radiusMd(), fillColor(), QColor(0, 0, 0, 0));
  if (_keyboardFocus && hasFocus() && _variant != ButtonVariant::link) {
    painter.setPen(QPen(withOpacity(theme.colors.ring, 0.5), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), theme.radiusMd(), theme.radiusMd());
  }

  // Icon and text centred as one group.
  const QFontMetrics metrics(font());
  const int gap = (!icon().isNull() && !text().isEmpty()) ? theme.spacingPx(2) : 0;
  const int iconWidth = icon().isNull() ? 0 : iconSize().width();
  const int textWidth = metrics.horizontalAdvance(text());
  const int groupWidth = iconWidth + gap + textWidth;
  int x = (width() - groupWidth) / 2;
  if (!icon().isNull()) {
    const QRect iconRect(x, (height() - iconSize().height()) / 2, iconSize().width(),
                         iconSize().height());
    icon().paint(&painter, iconRect);
    x += iconWidth + gap;
  }
  QFont f = font();
  f.setUnderline(_variant == ButtonVariant::link && _hovered);
  painter.setFont(f);
  painter.setPen(textColor());
  painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void Button::focusInEvent(QFocusEvent* event) {
  _keyboardFocus = event->reason() == Qt::TabFocusReason ||
                   event->reason() == Qt::BacktabFocusReason ||
                   event->reason() == Qt::ShortcutFocusReason;
  QAbstractButton::focusInEvent(event);
}

void Button::focusOutEvent(QFocusEvent* event) {
  _keyboardFocus = false;
  QAbstractButton::focusOutEvent(event);
}

void Button::enterEvent(QEnterEvent* event) {
  _hovered = true;
  update();
  QAbstractButton::enterEvent(event);
}

void Button::leaveEvent(QEvent* event) {
  _hovered = false;
  update();
  QAbstractButton::leaveEvent(event);
}

Button* glyphButton(const QString& glyph, ButtonVariant variant, int extent, QWidget* parent) {
  auto* button = new Button(core::BootstrapIcons::app().glyph(glyph), variant, parent);
  button->setButtonSize(ButtonSize::icon);
  button->setFixedSize(extent, extent);
  button->setFocusPolicy(Qt::NoFocus);
  button->setFont(core::BootstrapIcons::app().font(extent / 2));
  return button;
}

int iconButtonExtent() {
  return appTheme().spacingPx(9);
}

}  // namespace lumra::core::ui
