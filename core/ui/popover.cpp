/*
 * Panels paint a shadow and a surface inside their own bounds and float over a window in two ways:
 * in an overlay layer, placed at opening, or as a direct child of the window, placed again when a
 * watched widget moves or resizes. Positions are worked out for the visible surface, then shifted
 * by the shadow margin to place the widget.
 */
#include "core/ui/popover.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/ui/painting.h"
#include "core/ui/theme.h"

namespace lumra::core::ui {

int PopoverPanel::shadowMargin() {
  return appTheme().spacingPx(3);
}

PopoverPanel::PopoverPanel(QWidget* content, QWidget* parent) : QWidget(parent) {
  const Theme& theme = appTheme();
  const int m = shadowMargin();
  const int padding = theme.spacingPx(3);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(m + padding, m + padding, m + padding, m + padding);
  layout->addWidget(content);
}

void PopoverPanel::setPadding(int padding) {
  const int inset = shadowMargin() + padding;
  layout()->setContentsMargins(inset, inset, inset, inset);
  adjustSize();
}

QRect PopoverPanel::surfaceRect() const {
  const int m = shadowMargin();
  return rect().adjusted(m, m, -m, -m);
}

void PopoverPanel::paintEvent(QPaintEvent*) {
  const Theme& theme = appTheme();
  QPainter painter(this);
  paintShadow(painter, surfaceRect(), theme.radiusLg(), theme.colors.shadow, shadowMargin());
  paintSurface(painter, surfaceRect(), theme.radiusLg(), theme.colors.popover, theme.colors.border);
}

void PopoverPanel::mousePressEvent(QMouseEvent* event) {
  // A press on the shadow margin goes on to the parent, which in an overlay closes the layer; a
  // press on the surface stops here.
  if (!surfaceRect().contains(event->position().toPoint())) event->ignore();
}

QPoint Popover::surfacePosition(QRect anchor, QSize size, QSize window,
                                const PopoverPlacement& placement) {
  // An empty QRect has its bottom() one less than its top(), so the + 1 below yields the point
  // itself.
  if (placement.point) anchor = QRect(anchor.topLeft() + *placement.point, QSize(0, 0));
  int x = anchor.left();
  if (placement.align == PopoverPlacement::Align::center)
    x = anchor.left() + (anchor.width() - size.width()) / 2;
  else if (placement.align == PopoverPlacement::Align::end)
    x = anchor.right() + 1 - size.width();
  x += placement.offset.x();
  int y = anchor.bottom() + 1 + placement.offset.y();
  const int above = anchor.top() - placement.offset.y() - size.height();
  // An anchor at top 500, height 30, with offset 4 and a 200-high surface in a 600-high window: y
  // = 534 would end at 734, so y becomes 296.
  if (!placement.point && y + size.height() > window.height() && above >= 0) y = above;
  return QPoint(x, y);
}

Popover::Popover(QWidget* anchor, QWidget* content, PopoverPlacement placement)
    : OverlayEntry(anchor), _panel(new PopoverPanel(content, this)) {
  const int m = PopoverPanel::shadowMargin();
  if (placement.matchAnchorWidth) _panel->setFixedWidth(anchor->width() + 2 * m);
  _panel->adjustSize();
  const QRect anchorRect(toWindow(anchor, QPoint(0, 0)), anchor->size());
  const QPoint surface =
      surfacePosition(anchorRect, _panel->size() - QSize(2 * m, 2 * m), size(), placement);
  place(_panel, surface - QPoint(m, m));
  // The base constructor has already shown the layer, and a child added after that stays hidden
  // until shown.
  _panel->show();
}

FloatingPopover::FloatingPopover(QWidget* anchor, QWidget* content, int padding,
                                 SurfaceAt surfaceAt)
    : PopoverPanel(content, anchor->window()), _surfaceAt(std::move(surfaceAt)) {
  setFocusPolicy(Qt::NoFocus);
  setPadding(padding);
  // A widget gets a Move event only when it moves within its parent, so the ancestors are watched
  // too, up to the window.
  for (QWidget* watched = anchor; watched; watched = watched->parentWidget()) {
    watched->installEventFilter(this);
    if (watched->isWindow()) break;
  }
  reposition();
  show();
  raise();
}

void FloatingPopover::reposition() {
  // The size must be current first, as keptInside clamps with it.
  adjustSize();
  const int m = shadowMargin();
  move(keptInside(_surfaceAt() - QPoint(m, m), size(), parentWidget()->size()));
}

bool FloatingPopover::eventFilter(QObject*, QEvent* event) {
  // A closed panel waiting to be deleted has no place, nor perhaps an owner to ask for one.
  if (isVisible() && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
    reposition();
  return false;
}

}  // namespace lumra::core::ui
