/*
 * Draws one numbered suggestion as a button whose height follows its width. The text, or a fixed
 * sample sentence when there is none, is wrapped beside the number by textBox. The size methods
 * and paintEvent both build on that box, so the room a layout reserves matches what is painted. An
 * empty text also makes the constructor start the shimmer that paintEvent reads.
 */
#include "conversation/input/chat_message_suggestion_widget.h"

#include <QPainter>

#include "core/ui/painting.h"
#include "core/ui/skeleton.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

// The suggestions' own dark violet look, whatever the theme.
const QColor kNumberColor(0xA2, 0x99, 0xBC);
const QColor kSuggestionFill(0x47, 0x3E, 0x61);
const QColor kTextColor(0xC4, 0xC4, 0xC4);
const QColor kBorderColor(0x58, 0x58, 0x58);
constexpr int kTextPixels = 12;
constexpr int kSuggestionInset = 1;
constexpr int kSuggestionBorder = 1;
constexpr std::chrono::milliseconds kShimmerPeriod{1500};

QFont textFont() {
  QFont font = lumra::core::ui::appTheme().typography.font(lumra::core::ui::TextSize::xs);
  // Replaces the theme's size and keeps the rest of its font, so the text stays 12 pixels high.
  font.setPixelSize(kTextPixels);
  return font;
}
int suggestionPadding() {
  return lumra::core::ui::appTheme().spacingPx(2);
}
int gap() {
  return lumra::core::ui::appTheme().spacingPx(2);
}
// Around the button: the inset and the border.
int frame() {
  return kSuggestionInset + kSuggestionBorder;
}

}  // namespace

ChatMessageSuggestionWidget::ChatMessageSuggestionWidget(QString text, int number,
                                                         std::function<void()> onPressed,
                                                         QWidget* parent)
    : QAbstractButton(parent), _number(number) {
  setText(std::move(text));
  setFont(textFont());
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // The text has to be set by now, since showsPlaceholder looks at it. A widget that starts with
  // text has no shimmer at all.
  if (showsPlaceholder()) _shimmer = new core::ui::LoopingAnimation(this, kShimmerPeriod);
  // Tested here and below while onPressed still holds its target; the connect moves it away.
  setEnabled(bool(onPressed));
  if (onPressed) {
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, std::move(onPressed));
  }
}

QString ChatMessageSuggestionWidget::numberText() const {
  return QString::number(_number) + '.';
}

QRect ChatMessageSuggestionWidget::textBox(int width) const {
  const QFontMetrics metrics(font());
  // The text starts right of the number. With a padding and gap of 8 and a number 10 wide, left is
  // 2 + 8 + 10 + 8 = 28, and a width of 200 leaves 200 - 28 - 2 - 8 = 162 for the text. The lower
  // bound of 1 keeps the wrap width positive in a very narrow widget.
  const int left = frame() + suggestionPadding() + metrics.horizontalAdvance(numberText()) + gap();
  const int available = std::max(1, width - left - frame() - suggestionPadding());
  const QString shown = showsPlaceholder() ? QString(kPlaceholder) : text();
  // The huge height only keeps the rectangle from limiting the text; the bounds returned are those
  // of the wrapped lines.
  const QRect bounds = metrics.boundingRect(QRect(0, 0, available, 1 << 20),
                                            Qt::TextWordWrap | Qt::AlignLeft, shown);
  return {left, frame() + suggestionPadding(), bounds.width(), bounds.height()};
}

QSize ChatMessageSuggestionWidget::sizeHint() const {
  const QFontMetrics metrics(font());
  const QString shown = showsPlaceholder() ? QString(kPlaceholder) : text();
  // The reverse of the sum in textBox: at this width the text gets its full unwrapped advance plus
  // one spare pixel.
  const int width = 2 * (frame() + suggestionPadding()) + metrics.horizontalAdvance(numberText()) +
                    gap() + metrics.horizontalAdvance(shown) + 1;
  return {width, heightForWidth(width)};
}

QSize ChatMessageSuggestionWidget::minimumSizeHint() const {
  // Narrow enough for about eight average characters, while the height is the one at the preferred
  // width. Narrower layouts get their taller height from heightForWidth.
  const QFontMetrics metrics(font());
  return {2 * (frame() + suggestionPadding()) + metrics.horizontalAdvance(numberText()) + gap() +
              metrics.averageCharWidth() * 8,
          heightForWidth(sizeHint().width())};
}

int ChatMessageSuggestionWidget::heightForWidth(int width) const {
  return textBox(width).height() + 2 * (frame() + suggestionPadding());
}

void ChatMessageSuggestionWidget::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  const qreal radius = theme.radiusFactor * 12 * 1.4;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A one-pixel pen is centred on its path, so half a pixel inwards puts the stroke on whole
  // pixels inside the widget.
  const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(kBorderColor, kSuggestionBorder));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(outer, radius, radius);
  // Pressed wins over hovered, and a disabled button shows no hover.
  const qreal pressed = isDown() ? 0.8 : underMouse() && isEnabled() ? 0.9 : 1.0;
  painter.setPen(Qt::NoPen);
  painter.setBrush(core::ui::withOpacity(kSuggestionFill, pressed));
  // The fill sits 2 pixels inside the widget, with a radius smaller by the same 2, so its corners
  // run parallel to the border's: 16.8 outside and 14.8 inside at a radius factor of 1.
  const QRectF button = QRectF(rect()).adjusted(frame(), frame(), -frame(), -frame());
  painter.drawRoundedRect(button, radius - frame(), radius - frame());

  painter.setFont(font());
  const QFontMetrics metrics(font());
  const QRect box = textBox(width());
  painter.setPen(kNumberColor);
  painter.drawText(QRect(frame() + suggestionPadding(), box.top(), box.left(), metrics.height()),
                   Qt::AlignLeft | Qt::AlignTop, numberText());
  if (showsPlaceholder()) {
    // The bars fill the box the sample sentence would take. The shimmer is made only in the
    // constructor, so this relies on a text never being emptied later.
    core::ui::Skeleton::paint(painter, QRectF(box).adjusted(0, 2, 0, -2), _shimmer->progress());
    return;
  }
  painter.setPen(kTextColor);
  painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text());
}

}  // namespace lumra::conversation
