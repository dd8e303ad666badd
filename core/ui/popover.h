#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "core/ui/overlay.h"

namespace lumra::core::ui {

// A floating surface with a shadow around one content widget.
class PopoverPanel : public QWidget {
  Q_OBJECT
 public:
  explicit PopoverPanel(QWidget* content, QWidget* parent = nullptr);
  QRect surfaceRect() const;
  static int shadowMargin();
  // The room between the surface's edge and the content; the theme's by default.
  void setPadding(int padding);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
};

struct PopoverPlacement {
  enum class Align { start, center, end };
  // Which edges of anchor and popover line up horizontally.
  Align align = Align::start;
  // Added to the position under the anchor (or mirrored above it when there is no room below).
  QPoint offset{};
  // The popover takes the anchor's width.
  bool matchAnchorWidth = false;
  // A point of the anchor to open at instead of under the anchor; such a popover never moves
  // above the point to fit.
  std::optional<QPoint> point{};
};

// A popover open in the window's overlay under (or above) an anchor; a press outside closes it.
class Popover : public OverlayEntry {
  Q_OBJECT
 public:
  Popover(QWidget* anchor, QWidget* content, PopoverPlacement placement = {});
  PopoverPanel* panel() const { return _panel; }

  // The surface's top-left corner for a surface of `size` beside `anchor` (both in window
  // coordinates), kept below the anchor unless only the space above fits.
  static QPoint surfacePosition(QRect anchor, QSize size, QSize window,
                                const PopoverPlacement& placement);

 private:
  PopoverPanel* _panel;
};

// A popover panel over the window of `anchor` that never takes the keyboard: the field that
// opened it keeps the focus and its typing, and a press beside it lands where it falls. Its
// owner closes it. `padding` lies between the surface's edge and the content. `surfaceAt`
// answers the surface's top-left corner in window coordinates; it is asked again whenever the
// window, the anchor or one of the anchor's parents moves or is resized. The panel stays inside
// the window.
class FloatingPopover final : public PopoverPanel {
  Q_OBJECT
 public:
  using SurfaceAt = std::function<QPoint()>;

  FloatingPopover(QWidget* anchor, QWidget* content, int padding, SurfaceAt surfaceAt);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void reposition();

  SurfaceAt _surfaceAt;
};

}  // namespace lumra::core::ui
