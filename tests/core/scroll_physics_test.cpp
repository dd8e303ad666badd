#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

#include "core/ui/resilient_scroll_behavior.h"
#include "core/ui/resilient_scroll_physics.h"
#include "support/test_support.h"

namespace lumra::core::ui {
namespace {

const ResilientBouncingScrollPhysics normal;
const ResilientBouncingScrollPhysics fast(DecelerationRate::fast);

ScrollMetrics list(double pixels) {
  return ScrollMetrics{
      .pixels = pixels, .minExtent = 0, .maxExtent = 500, .viewportDimension = 100};
}

TEST(ResilientBouncingScrollPhysics, FrictionFactorAndSprings) {
  EXPECT_DOUBLE_EQ(normal.frictionFactor(0), 0.2 / 3);
  EXPECT_DOUBLE_EQ(normal.frictionFactor(0.1), std::pow(0.9, 3) * 0.2 / 3);
  EXPECT_DOUBLE_EQ(fast.frictionFactor(0.5), 0.125 * 0.1 / 3);
  EXPECT_NEAR(normal.spring().damping, 13.856406460551018, 1e-12);
  EXPECT_DOUBLE_EQ(normal.spring().mass, 0.4);
  EXPECT_DOUBLE_EQ(normal.spring().stiffness, 120);
  EXPECT_NEAR(fast.spring().damping, 12.049896265113656, 1e-12);
  EXPECT_EQ(normal.maxFlingVelocity(), 6400);
  EXPECT_EQ(fast.maxFlingVelocity(), 40000);
  EXPECT_EQ(ResilientBouncingScrollPhysics::kMinFlingVelocity, 150);
  EXPECT_EQ(ResilientBouncingScrollPhysics::kDragStartDistanceMotionThreshold, 5.0);
}

TEST(ResilientBouncingScrollPhysics, UserOffsetInsideOutsideAndBeyondTheLimit) {
  // Still inside the extents: applied whole, even when it ends 50 beyond the edge.
  EXPECT_DOUBLE_EQ(normal.applyPhysicsToUserOffset(list(0), 50), 50);
  EXPECT_DOUBLE_EQ(normal.applyPhysicsToUserOffset(list(500), -50), -50);
  // 10 before the start, dragging further away: resisted, less the further out it is.
  const double expected = 0.2 * std::pow(0.9, 3) / 3 * (1 - 10.0 / 15);
  EXPECT_NEAR(normal.applyPhysicsToUserOffset(list(-10), 1), expected, 1e-12);
  EXPECT_NEAR(expected, 0.016, 5e-4);
  EXPECT_LT(normal.applyPhysicsToUserOffset(list(-12), 1),
            normal.applyPhysicsToUserOffset(list(-5), 1));
  // The same beyond the end, mirrored.
  EXPECT_NEAR(normal.applyPhysicsToUserOffset(list(510), -1), -expected, 1e-12);
  // Easing back towards the content uses the overscroll that remains after the delta.
  const double easing = 0.2 * std::pow(1 - 9.0 / 100, 3) / 3 * (1 - 10.0 / 15);
  EXPECT_NEAR(normal.applyPhysicsToUserOffset(list(-10), -1), -easing, 1e-12);
  // At or past the limit (15 of a 100 viewport) nothing moves, either way.
  for (double pixels : {-15.0, -40.0, 515.0})
    for (double offset : {-3.0, 3.0})
      EXPECT_EQ(normal.applyPhysicsToUserOffset(list(pixels), offset), 0);
}

TEST(ResilientBouncingScrollPhysics, LargeDeltaBackPastTheEdgeMovesOneToOneAfterIt) {
  // Once the delta is larger than the overscroll over the friction, the rest moves 1:1.
  const ScrollMetrics m = list(-1);
  const double friction = normal.frictionFactor((1 - 400.0) / 100) * (1 - 1.0 / 15);
  EXPECT_NEAR(normal.applyPhysicsToUserOffset(m, -400), -(1 + (400 - 1 / friction)), 1e-9);
}

TEST(ResilientBouncingScrollPhysics, CarriedMomentum) {
  EXPECT_NEAR(normal.carriedMomentum(1000), 0.000416 * std::pow(1000, 1.8), 1e-9);
  EXPECT_NEAR(normal.carriedMomentum(-1000), -0.000416 * std::pow(1000, 1.8), 1e-9);
  EXPECT_EQ(normal.carriedMomentum(1e6), 20000);
  EXPECT_EQ(normal.carriedMomentum(0), 0);
}

TEST(ResilientBouncingScrollPhysics, BallisticSpringsBackFromOverscrollAndCoastsInside) {
  const Tolerance tolerance = Tolerance::forDevicePixelRatio(1);
  // Beyond the start: a spring to the start, settled exactly there.
  auto back = normal.createBallisticSimulation(list(-15), 0, tolerance);
  ASSERT_TRUE(back);
  EXPECT_DOUBLE_EQ(back->x(0), -15);
  EXPECT_GT(back->x(0.05), -15);
  EXPECT_TRUE(back->isDone(2));
  EXPECT_EQ(back->x(2), 0);
  // Beyond the end: to the end.
  auto end = normal.createBallisticSimulation(list(520), 0, tolerance);
  EXPECT_EQ(end->x(3), 500);
  // At rest inside: nothing runs.
  EXPECT_EQ(normal.createBallisticSimulation(list(200), tolerance.velocity / 2, tolerance),
            nullptr);
  // A fling inside coasts to a stop before the end, decelerating.
  auto fling = normal.createBallisticSimulation(list(100), 500, tolerance);
  ASSERT_TRUE(fling);
  EXPECT_GT(fling->x(0.2), 100);
  EXPECT_LT(fling->dx(0.2), 500);
  EXPECT_TRUE(fling->isDone(5));
  EXPECT_GT(fling->x(5), 100);
  EXPECT_LT(fling->x(5), 500);
  // A fling past the end overshoots and springs back to it.
  auto bounce = normal.createBallisticSimulation(list(480), 3000, tolerance);
  double furthest = 0;
  for (double t = 0; t < 3; t += 0.01) furthest = std::max(furthest, bounce->x(t));
  EXPECT_GT(furthest, 500);
  EXPECT_NEAR(bounce->x(5), 500, 1);
}

TEST(ResilientBouncingScrollPhysics, FastRateDeceleratesHarder) {
  const Tolerance tolerance = Tolerance::forDevicePixelRatio(1);
  ScrollMetrics longList{.pixels = 0, .minExtent = 0, .maxExtent = 1e6, .viewportDimension = 100};
  auto slow = normal.createBallisticSimulation(longList, 2000, tolerance);
  auto quick = fast.createBallisticSimulation(longList, 2000, tolerance);
  EXPECT_GT(slow->x(10), quick->x(10));
}

class ScrollBehaviorTest : public ::testing::Test {
 protected:
  ScrollBehaviorTest() {
    area.resize(200, 100);
    auto* content = new QWidget;
    content->setFixedSize(180, 400);
    area.setWidget(content);
    area.setFrameShape(QFrame::NoFrame);
    area.show();
    behavior = ResilientScrollBehavior::install(&area);
  }

  void wheel(Qt::ScrollPhase phase, int dy = 0) {
    QWheelEvent event(QPointF(50, 50), area.viewport()->mapToGlobal(QPointF(50, 50)), QPoint(0, dy),
                      QPoint(0, dy), Qt::NoButton, Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(area.viewport(), &event);
  }

  QScrollArea area;
  ResilientScrollBehavior* behavior;
};

TEST_F(ScrollBehaviorTest, DragPastTheEdgeStopsAtTheLimitAndSpringsBackOnRelease) {
  const double limit = 0.15 * area.viewport()->height();
  const QPoint resting = area.viewport()->pos();
  wheel(Qt::ScrollBegin);
  wheel(Qt::ScrollUpdate, 40);  // starts at the edge: applied whole
  EXPECT_DOUBLE_EQ(behavior->overscroll(), -40);
  EXPECT_GT(-behavior->overscroll(), limit);
  EXPECT_EQ(area.viewport()->pos(), resting + QPoint(0, 40));
  wheel(Qt::ScrollUpdate, 10);
  wheel(Qt::ScrollUpdate, -10);
  EXPECT_DOUBLE_EQ(behavior->overscroll(), -40);  // beyond the limit nothing moves
  wheel(Qt::ScrollEnd);
  EXPECT_TRUE(behavior->isSettling());
  testing::waitUntil([&] { return !behavior->isSettling(); });
  EXPECT_EQ(behavior->overscroll(), 0);
  EXPECT_EQ(area.viewport()->pos(), resting);
  EXPECT_EQ(area.verticalScrollBar()->value(), 0);
}

TEST_F(ScrollBehaviorTest, OverscrollSurvivesTheAreaLayingItsViewportOutAgain) {
  wheel(Qt::ScrollBegin);
  wheel(Qt::ScrollUpdate, 30);
  area.resize(260, 120);  // the area lays the viewport out afresh
  testing::pumpEvents();
  EXPECT_EQ(area.viewport()->y(), 30);
  wheel(Qt::ScrollEnd);
  testing::waitUntil([&] { return !behavior->isSettling(); });
  EXPECT_EQ(area.viewport()->y(), 0);
  EXPECT_EQ(area.viewport()->height(), 120);
}

TEST_F(ScrollBehaviorTest, DragInsideScrollsAndSmallStartsAreAbsorbed) {
  wheel(Qt::ScrollBegin);
  wheel(Qt::ScrollUpdate, -3);  // under the 5 px start threshold
  EXPECT_EQ(behavior->pixels(), 0);
  wheel(Qt::ScrollUpdate, -3);  // breaks it: a third of the threshold at most
  EXPECT_NEAR(behavior->pixels(), 5.0 / 3, 1e-9);
  wheel(Qt::ScrollUpdate, -100);
  EXPECT_NEAR(behavior->pixels(), 100 + 5.0 / 3, 1e-9);
  EXPECT_EQ(area.verticalScrollBar()->value(), 102);
  EXPECT_EQ(behavior->overscroll(), 0);
}

TEST_F(ScrollBehaviorTest, ShortContentStillDragsAndBounces) {
  area.widget()->setFixedSize(180, 50);
  testing::pumpEvents();
  ASSERT_EQ(area.verticalScrollBar()->maximum(), 0);
  wheel(Qt::ScrollBegin);
  wheel(Qt::ScrollUpdate, -30);
  EXPECT_DOUBLE_EQ(behavior->overscroll(), 30);
  wheel(Qt::ScrollEnd);
  testing::waitUntil([&] { return !behavior->isSettling(); });
  EXPECT_EQ(behavior->overscroll(), 0);
}

}  // namespace
}  // namespace lumra::core::ui
