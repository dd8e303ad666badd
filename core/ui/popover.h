#pragma once

#include <QWidget>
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

}  // namespace lumra::core::ui
