/*
 * Adds up the regions painted in one widget tree by filtering the whole application's events from
 * construction to destruction.
 */
#pragma once

#include <QCoreApplication>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace lumra::testing {

// What a viewport and its children paint while this lives, in the viewport's coordinates.
struct PaintedArea : QObject {
  QWidget* viewport;
  QRegion painted;

  explicit PaintedArea(QWidget* viewport) : viewport(viewport) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  ~PaintedArea() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Events also reach objects that are not widgets, and mapTo needs the viewport to be the
    // widget itself or an ancestor.
    if (event->type() == QEvent::Paint && widget &&
        (widget == viewport || viewport->isAncestorOf(widget)))
      painted +=
          static_cast<QPaintEvent*>(event)->region().translated(widget->mapTo(viewport, QPoint()));
    return false;
  }
};

}  // namespace lumra::testing
