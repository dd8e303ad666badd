/*
 * Shows short-lived cards stacked at the edges of a window. Toast::show() creates the card as a
 * child of the window, shows it, hands it to the window's one ToastLayer for placing and then
 * starts its timer. The timer or a caller ends it through dismiss(), whose signal makes the layer
 * close the gap. Toast widgets include a transparent margin for the shadow, so positions here are
 * corrected by shadowMargin() to make the visible cards line up.
 */
#include "core/ui/toast.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "core/ui/painting.h"
#include "core/ui/text_style.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

namespace {

constexpr int kMaxWidth = 356;

bool isTop(ToastPlacement p) {
  return p == ToastPlacement::topLeft || p == ToastPlacement::topCenter ||
         p == ToastPlacement::topRight;
}

// `offsetFromEdge` is the distance from the top or the bottom edge, whichever the placement
// belongs to, so one running offset stacks downwards at the top and upwards at the bottom.
QPoint toastPosition(ToastPlacement placement, QSize window, QSize toast, int offsetFromEdge) {
  const int edge = appTheme().spacingPx(4) - Toast::shadowMargin();
  int x = edge;
  if (placement == ToastPlacement::topCenter || placement == ToastPlacement::bottomCenter)
    x = (window.width() - toast.width()) / 2;
  else if (placement == ToastPlacement::topRight || placement == ToastPlacement::bottomRight)
    x = window.width() - edge - toast.width();
  const int y =
      isTop(placement) ? offsetFromEdge : window.height() - offsetFromEdge - toast.height();
  return QPoint(x, y);
}

// Keeps the toasts of one window in their places as they come, go and the window resizes.
class ToastLayer : public QObject {
  Q_OBJECT
 public:
  // The layer is a direct child of its window, which makes it both easy to find again and deleted
  // together with the window. The private constructor keeps this the only way to get one.
  static ToastLayer* of(QWidget* window) {
    if (auto* layer = window->findChild<ToastLayer*>(QString(), Qt::FindDirectChildrenOnly))
      return layer;
    return new ToastLayer(window);
  }

  void add(Toast* toast) {
    // The newest goes first, as relayout() gives places out from the edge in list order.
    _toasts.insert(_toasts.begin(), toast);
    // Only dismissals move the others; a toast that goes with its window just drops out.
    connect(toast, &Toast::dismissed, this, [this] { relayout(); });
    relayout();
  }

  bool eventFilter(QObject*, QEvent* event) override {
    // The window already has its new size when this event arrives. The event itself is passed on.
    if (event->type() == QEvent::Resize) relayout();
    return false;
  }

 private:
  explicit ToastLayer(QWidget* window) : QObject(window), _window(window) {
    window->installEventFilter(this);
  }

  void relayout() {
    // Drops deleted toasts, whose QPointer is null, and hidden ones. A toast must therefore be
    // shown before add(), or it would be removed here at once.
    std::erase_if(_toasts, [](const QPointer<Toast>& t) { return !t || !t->isVisible(); });
    // With a margin of 12, the widget sits 16 - 12 = 4 from the edge and its visible card 16.
    const int edge = appTheme().spacingPx(4) - Toast::shadowMargin();
    // Negative on purpose: 8 - 24 = -16 lets the shadow margins overlap and leaves 8 between
    // cards. A toast 84 high at offset 4 puts the next at 72; the cards then end at 76 and begin
    // at 84.
    const int gap = appTheme().spacingPx(2) - 2 * Toast::shadowMargin();
    for (ToastPlacement placement :
         {ToastPlacement::topLeft, ToastPlacement::topCenter, ToastPlacement::topRight,
          ToastPlacement::bottomLeft, ToastPlacement::bottomCenter, ToastPlacement::bottomRight}) {
      int offset = edge;
      for (const QPointer<Toast>& toast : _toasts) {
        if (toast->placement() != placement) continue;
        // The shadow margins come on top of the maximum, 380 in all. In a window 300 wide the
        // toast gets 292, so its card is 268 with 16 free on each side.
        toast->setFixedWidth(
            qMin(kMaxWidth + 2 * Toast::shadowMargin(), _window->width() - 2 * edge));
        // Must come before the move, because bottom and right placements are worked out from the
        // final size.
        toast->adjustSize();
        toast->move(toastPosition(placement, _window->size(), toast->size(), offset));
        toast->raise();
        offset += toast->height() + gap;
      }
    }
  }

  QWidget* _window;
  std::vector<QPointer<Toast>> _toasts;
};

}  // namespace

int Toast::shadowMargin() {
  return appTheme().spacingPx(3);
}

Toast::Toast(QWidget* content, ToastOptions options, QWidget* parent)
    : QWidget(parent), _options(options) {
  const int m = shadowMargin();
  const int padding = appTheme().spacingPx(4);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(m + padding, m + padding, m + padding, m + padding);
  layout->addWidget(content);
  _timer.setSingleShot(true);
  _timer.setInterval(options.duration);
  connect(&_timer, &QTimer::timeout, this, &Toast::dismiss);
}

// The window owns the toast, which also deletes itself after its dismissal, so a caller that keeps
// the pointer must allow for it going away.
Toast* Toast::show(QWidget* origin, QWidget* content, ToastOptions options) {
  QWidget* window = origin->window();
  auto* toast = new Toast(content, options, window);
  // Names the base class because the static show() of this class hides QWidget::show().
  toast->QWidget::show();
  ToastLayer::of(window)->add(toast);
  toast->_timer.start();
  return toast;
}

Toast* Toast::showMessage(QWidget* origin, const QString& title, const QString& text,
                          ToastOptions options) {
  return show(origin, toastMessage(title, text), options);
}

void Toast::dismiss() {
  // The object lives on until the event loop deletes it; the flag keeps a second call in that time
  // from emitting dismissed() again.
  if (_dismissed) return;
  _dismissed = true;
  _timer.stop();
  // Hidden before the signal, since relayout() tells by visibility which toasts still hold a
  // place.
  hide();
  Q_EMIT dismissed();
  // Deletion waits for the event loop, as this can run inside the toast's own timer signal.
  deleteLater();
}

QRect Toast::surfaceRect() const {
  const int m = shadowMargin();
  return rect().adjusted(m, m, -m, -m);
}

void Toast::paintEvent(QPaintEvent*) {
  const Theme& theme = appTheme();
  QPainter painter(this);
  paintShadow(painter, surfaceRect(), theme.radiusLg(), theme.colors.shadow, shadowMargin());
  paintSurface(painter, surfaceRect(), theme.radiusLg(), theme.colors.popover, theme.colors.border);
}

// The box has no parent yet; the toast's layout takes it over when it is added there.
QWidget* toastMessage(const QString& title, const QString& text) {
  const Theme& theme = appTheme();
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(theme.spacingPx(1));
  auto* titleLabel =
      makeLabel(title, TextSize::sm, theme.colors.popoverForeground, box, QFont::DemiBold);
  titleLabel->setWordWrap(true);
  layout->addWidget(titleLabel);
  if (!text.isEmpty()) {
    auto* textLabel = makeLabel(text, TextSize::sm, theme.colors.mutedForeground, box);
    textLabel->setWordWrap(true);
    layout->addWidget(textLabel);
  }
  return box;
}

}  // namespace lumra::core::ui

#include "toast.moc"
