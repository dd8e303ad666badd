#include "core/ui/resilient_scroll_behavior.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

namespace lumra::core::ui {

namespace {
constexpr int kFrameMs = 16;
// Drag samples younger than this give the release velocity.
constexpr qint64 kVelocityWindowMs = 100;
// A first delta this large breaks the start threshold at once, whole.
constexpr double kBigThresholdBreakDistance = 24;
}  // namespace

ResilientScrollBehavior* ResilientScrollBehavior::install(QAbstractScrollArea* area) {
  return new ResilientScrollBehavior(area);
}

ResilientScrollBehavior::ResilientScrollBehavior(QAbstractScrollArea* area)
    : QObject(area), _area(area), _pixels(area->verticalScrollBar()->value()) {
  area->viewport()->installEventFilter(this);
  _frame.setInterval(kFrameMs);
  _frame.setTimerType(Qt::PreciseTimer);
  connect(&_frame, &QTimer::timeout, this, &ResilientScrollBehavior::tick);
  // Scrolling by other means (keys, the scroll bar) moves the resting position.
  connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
    if (_applying) return;
    stopSimulation();
    setPixels(value);
  });
  _dragClock.start();
}

ScrollMetrics ResilientScrollBehavior::metrics() const {
  const QScrollBar* bar = _area->verticalScrollBar();
  return ScrollMetrics{.pixels = _pixels,
                       .minExtent = double(bar->minimum()),
                       .maxExtent = double(bar->maximum()),
                       .viewportDimension = double(_area->viewport()->height())};
}

double ResilientScrollBehavior::overscroll() const {
  const ScrollMetrics m = metrics();
  if (m.pixels < m.minExtent) return m.pixels - m.minExtent;
  if (m.pixels > m.maxExtent) return m.pixels - m.maxExtent;
  return 0;
}

bool ResilientScrollBehavior::eventFilter(QObject*, QEvent* event) {
  const bool relaid = event->type() == QEvent::Move || event->type() == QEvent::Resize;
  if (relaid && _restingViewport && !_movingViewport) {
    // The area laid its viewport out again: that is the new resting place; shift it once the
    // layout pass is over.
    _restingViewport = _area->viewport()->geometry();
    QTimer::singleShot(0, this, [this] { applyOverscroll(); });
    return false;
  }
  if (event->type() != QEvent::Wheel) return false;
  auto* wheel = static_cast<QWheelEvent*>(event);
  // Only trackpad gestures (which report phases) are drags; mouse wheels keep Qt's steps.
  if (wheel->phase() == Qt::NoScrollPhase) return false;
  handleWheel(wheel);
  return true;
}

void ResilientScrollBehavior::handleWheel(QWheelEvent* event) {
  switch (event->phase()) {
    case Qt::ScrollBegin:
      beginDrag();
      break;
    case Qt::ScrollUpdate:
      dragBy(event->pixelDelta().y());
      break;
    case Qt::ScrollEnd:
      endDrag();
      break;
    // The system's own inertia is replaced by the physics' simulation.
    case Qt::ScrollMomentum:
    case Qt::NoScrollPhase:
      break;
  }
  event->accept();
}

void ResilientScrollBehavior::beginDrag() {
  // A drag that catches a running fling carries part of its momentum.
  _carriedVelocity =
      _simulation ? _physics.carriedMomentum(_simulation->dx(_simulationClock.elapsed() / 1000.0))
                  : 0;
  stopSimulation();
  _samples.clear();
  _offsetSinceStart = 0;
}

double ResilientScrollBehavior::startThresholdAdjusted(double delta) {
  if (!_offsetSinceStart) return delta;
  *_offsetSinceStart += delta;
  if (std::abs(*_offsetSinceStart) <=
      ResilientBouncingScrollPhysics::kDragStartDistanceMotionThreshold)
    return 0;
  _offsetSinceStart.reset();
  if (std::abs(delta) > kBigThresholdBreakDistance) return delta;
  const double step = std::min(
      ResilientBouncingScrollPhysics::kDragStartDistanceMotionThreshold / 3.0, std::abs(delta));
  return delta > 0 ? step : -step;
}

void ResilientScrollBehavior::dragBy(double delta) {
  if (!_offsetSinceStart && _samples.empty()) beginDrag();
  _samples.push_back({_dragClock.elapsed(), delta});
  const double adjusted = startThresholdAdjusted(delta);
  if (adjusted == 0) return;
  // A positive delta moves the content towards its start.
  setPixels(_pixels - _physics.applyPhysicsToUserOffset(metrics(), adjusted));
}

double ResilientScrollBehavior::releaseVelocity() const {
  const qint64 now = _dragClock.elapsed();
  double sum = 0;
  qint64 oldest = now;
  for (const Sample& s : _samples) {
    if (now - s.ms > kVelocityWindowMs) continue;
    sum += s.delta;
    oldest = std::min(oldest, s.ms);
  }
  const double seconds = std::max<qint64>(now - oldest, kFrameMs) / 1000.0;
  double velocity = -sum / seconds;
  if (velocity * _carriedVelocity > 0) velocity += _carriedVelocity;
  if (std::abs(velocity) < ResilientBouncingScrollPhysics::kMinFlingVelocity) return 0;
  return std::clamp(velocity, -_physics.maxFlingVelocity(), _physics.maxFlingVelocity());
}

void ResilientScrollBehavior::endDrag() {
  const double velocity = releaseVelocity();
  _samples.clear();
  _offsetSinceStart.reset();
  _carriedVelocity = 0;
  goBallistic(velocity);
}

void ResilientScrollBehavior::goBallistic(double velocity) {
  _simulation = _physics.createBallisticSimulation(
      metrics(), velocity, Tolerance::forDevicePixelRatio(_area->devicePixelRatioF()));
  if (!_simulation) return;
  _simulationShift = 0;
  _simulationClock.start();
  _frame.start();
}

void ResilientScrollBehavior::tick() {
  if (!_simulation) return;
  const double t = _simulationClock.elapsed() / 1000.0;
  setPixels(_simulation->x(t) + _simulationShift);
  if (_simulation->isDone(t)) stopSimulation();
}

void ResilientScrollBehavior::correctBy(double delta) {
  _simulationShift += delta;
  // May run inside setPixels, while the area follows a frame of the fling.
  const bool applying = std::exchange(_applying, true);
  setPixels(_pixels + delta);
  _applying = applying;
}

void ResilientScrollBehavior::stopSimulation() {
  _frame.stop();
  _simulation.reset();
}

void ResilientScrollBehavior::setPixels(double pixels) {
  _pixels = pixels;
  QScrollBar* bar = _area->verticalScrollBar();
  _applying = true;
  bar->setValue(
      int(std::lround(std::clamp(pixels, double(bar->minimum()), double(bar->maximum())))));
  _applying = false;
  applyOverscroll();
}

void ResilientScrollBehavior::applyOverscroll() {
  // Overscroll shows as the viewport shifted off its resting place.
  QWidget* viewport = _area->viewport();
  const int shift = int(std::lround(overscroll()));
  _movingViewport = true;
  if (shift == 0) {
    if (_restingViewport) viewport->setGeometry(*std::exchange(_restingViewport, std::nullopt));
  } else {
    if (!_restingViewport) _restingViewport = viewport->geometry();
    viewport->move(_restingViewport->topLeft() - QPoint(0, shift));
  }
  _movingViewport = false;
}

}  // namespace lumra::core::ui
