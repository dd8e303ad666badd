#pragma once

#include <memory>

#include "core/ui/scroll_simulations.h"

namespace lumra::core::ui {

// Where a scrollable stands: its offset, the offsets it may rest at and its visible length.
struct ScrollMetrics {
  double pixels = 0;
  double minExtent = 0;
  double maxExtent = 0;
  double viewportDimension = 0;

  bool outOfRange() const { return pixels < minExtent || pixels > maxExtent; }
};

enum class DecelerationRate { normal, fast };

// Bouncing scroll physics that resists overscroll more the further it goes and stops it
// altogether at a fraction of the viewport; a released overscroll springs back.
class ResilientBouncingScrollPhysics {
 public:
  static constexpr double kResistance = 3.0;
  static constexpr double kOverscrollLimit = 0.15;
  static constexpr double kMinFlingVelocity = 150;
  static constexpr double kDragStartDistanceMotionThreshold = 5.0;

  explicit ResilientBouncingScrollPhysics(DecelerationRate rate = DecelerationRate::normal)
      : _rate(rate) {}

  DecelerationRate decelerationRate() const { return _rate; }
  double frictionFactor(double overscrollFraction) const;
  // The part of a drag delta that moves the content (positive deltas move towards the start).
  double applyPhysicsToUserOffset(const ScrollMetrics& position, double offset) const;
  // What runs after release; none when the list is at rest inside its extents.
  std::unique_ptr<Simulation> createBallisticSimulation(const ScrollMetrics& position,
                                                        double velocity,
                                                        Tolerance tolerance = {}) const;
  SpringDescription spring() const;
  double carriedMomentum(double velocity) const;
  double maxFlingVelocity() const { return _rate == DecelerationRate::normal ? 6400 : 40000; }
  double constantDeceleration() const { return _rate == DecelerationRate::normal ? 600 : 2100; }

 private:
  DecelerationRate _rate;
};

}  // namespace lumra::core::ui
