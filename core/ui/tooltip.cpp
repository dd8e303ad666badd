/*
 * Shows a small text bubble beside a widget after the pointer has rested on it. Tooltip is a child
 * of its target and filters the target's events: entering starts a single-shot timer, whose
 * timeout calls showNow(), and leaving, pressing or hiding calls hideNow(). The bubble is a child
 * of the window, so it can extend beyond the target, and is made anew for each showing.
 */
#include "core/ui/tooltip.h"

#include <QEvent>
#include <QPainter>

#include "core/ui/overlay.h"
#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {
constexpr int kGap = 6;
constexpr int kWindowMargin = 4;
}  // namespace

TooltipBubble::TooltipBubble(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
  // Without this a bubble under the pointer would take the hover from the target, whose Leave
  // event would hide it again.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFont(appTheme().typography.font(TextSize::xs, QFont::Medium));
  // The size must be set here, after the font it is measured in: no layout manages the bubble, and
  // showNow() reads its size straight away.
  resize(sizeHint());
}

QSize TooltipBubble::sizeHint() const {
  const Theme& theme = appTheme();
  const QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(_text) + theme.spacingPx(3) * 2,
               metrics.height() + theme.spacingPx(1.5) * 2);
}

void TooltipBubble::paintEvent(QPaintEvent*) {
  const Theme& theme = appTheme();
  QPainter painter(this);
  paintSurface(painter, rect(), theme.radiusMd(), theme.colors.primary, QColor(0, 0, 0, 0));
  painter.setFont(font());
  painter.setPen(theme.colors.primaryForeground);
  painter.drawText(rect(), Qt::AlignCenter, _text);
}

Tooltip* Tooltip::attach(QWidget* target, const QString& text, std::chrono::milliseconds wait) {
  return new Tooltip(target, text, wait);
}

Tooltip::Tooltip(QWidget* target, const QString& text, std::chrono::milliseconds wait)
    : QObject(target), _target(target), _text(text) {
  _wait.setSingleShot(true);
  _wait.setInterval(wait);
  connect(&_wait, &QTimer::timeout, this, &Tooltip::showNow);
  target->setAttribute(Qt::WA_Hover);
  target->installEventFilter(this);
}

void Tooltip::setText(const QString& text) {
  _text = text;
  // A visible bubble is replaced, which also measures and places it for the new text; otherwise
  // the text waits for the next showing.
  if (_bubble) showNow();
}

QPoint Tooltip::bubblePosition(QRect target, QSize size, QSize window) {
  int x = target.left() + (target.width() - size.width()) / 2;
  int y = target.top() - kGap - size.height();
  // Moves below when there is no room above. A bubble 24 high over a target at top 20 would start
  // at -10, so for a target 20 high it goes to 46. The 1 is there because QRect::bottom() is the
  // last row inside the rectangle.
  if (y < kWindowMargin) y = target.bottom() + 1 + kGap;
  // Keeps the bubble inside the window's sides. The inner qMax() covers a bubble wider than the
  // window, where the upper bound would fall below the lower; it then starts at the left margin.
  x = qBound(kWindowMargin, x, qMax(kWindowMargin, window.width() - size.width() - kWindowMargin));
  return QPoint(x, y);
}

void Tooltip::showNow() {
  // Removes an earlier bubble and stops a pending wait, so a direct call is not followed by a
  // second showing.
  hideNow();
  QWidget* window = _target->window();
  _bubble = new TooltipBubble(_text, window);
  const QRect target(toWindow(_target, QPoint(0, 0)), _target->size());
  _bubble->move(bubblePosition(target, _bubble->size(), window->size()));
  _bubble->show();
  _bubble->raise();
}

void Tooltip::hideNow() {
  _wait.stop();
  if (_bubble) _bubble->deleteLater();
  _bubble = nullptr;
}

bool Tooltip::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      _wait.start();
      break;
    case QEvent::Leave:
    // A press during the wait cancels it too, and the bubble then needs a new Enter event.
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
      hideNow();
      break;
    default:
      break;
  }
  // The target still handles its events itself.
  return false;
}

}  // namespace lumra::core::ui
