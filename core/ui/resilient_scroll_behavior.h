#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QTimer>
#include <deque>
#include <memory>
#include <optional>

#include "core/ui/resilient_scroll_physics.h"

class QAbstractScrollArea;
class QWheelEvent;

namespace lumra::core::ui {

// The application's scrolling: trackpad drags on a scroll area's vertical axis follow the
// resilient bouncing physics (always draggable, even when the content is shorter than the
// viewport), and a release runs the physics' simulation. Plain mouse wheels keep Qt's steps.
class ResilientScrollBehavior : public QObject {
  Q_OBJECT
 public:
  // Lives as long as `area`.
  static ResilientScrollBehavior* install(QAbstractScrollArea* area);

  double pixels() const { return _pixels; }
  // How far the content stands beyond the nearer extent (negative before the start).
  double overscroll() const;
  bool isSettling() const { return _simulation != nullptr; }
  // The content moved under the viewport by `delta` pixels (rows above it took their real
  // heights): the position and a running fling move along instead of the fling stopping, as
  // it does for a scroll by other means.
  void correctBy(double delta);
  const ResilientBouncingScrollPhysics& physics() const { return _physics; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  explicit ResilientScrollBehavior(QAbstractScrollArea* area);

  ScrollMetrics metrics() const;
  void handleWheel(QWheelEvent* event);
  void beginDrag();
  void dragBy(double delta);
  void endDrag();
  void goBallistic(double velocity);
  void tick();
  void stopSimulation();
  void setPixels(double pixels);
  void applyOverscroll();
  double startThresholdAdjusted(double delta);
  double releaseVelocity() const;

  QAbstractScrollArea* _area;
  ResilientBouncingScrollPhysics _physics;
  double _pixels = 0;
  bool _applying = false;
  bool _movingViewport = false;
  std::optional<QRect> _restingViewport;

  std::unique_ptr<Simulation> _simulation;
  double _simulationShift = 0;
  QElapsedTimer _simulationClock;
  QTimer _frame;

  struct Sample {
    qint64 ms;
    double delta;
  };
  QElapsedTimer _dragClock;
  std::deque<Sample> _samples;
  std::optional<double> _offsetSinceStart;
  double _carriedVelocity = 0;
};

}  // namespace lumra::core::ui
