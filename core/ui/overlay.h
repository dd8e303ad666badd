#pragma once

#include <QPointer>
#include <QWidget>

namespace lumra::core::ui {

// A layer over the whole content of a window that holds floating panels (menus, popovers).
// A press outside every panel or Esc closes it; it follows the window's size. It holds the
// keyboard while open and hands it back to where it was when it closes.
class OverlayEntry : public QWidget {
  Q_OBJECT
 public:
  // Opens over the window that `origin` belongs to.
  explicit OverlayEntry(QWidget* origin);

  // Closes the layer and everything on it.
  void dismiss();

  // Moves `panel` (a child of this layer) so that its whole rectangle stays inside the layer.
  void place(QWidget* panel, QPoint topLeft);

 Q_SIGNALS:
  void dismissed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool _dismissed = false;
  QPointer<QWidget> _previousFocus;
};

// A point of `from` in the coordinates of its window.
QPoint toWindow(const QWidget* from, QPoint point);

// `topLeft` moved as little as needed for a rectangle of `size` to lie inside `area` (from the
// origin); a rectangle larger than `area` keeps to its top-left corner.
QPoint keptInside(QPoint topLeft, QSize size, QSize area);

}  // namespace lumra::core::ui
