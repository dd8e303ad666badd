/*
 * Turns drag deltas and release velocities into motion, working from the metrics passed in and
 * holding no position of its own. While dragging, applyPhysicsToUserOffset shrinks deltas made
 * beyond an extent; on release, createBallisticSimulation picks a spring, a fling or nothing. The
 * deceleration rate selects the constants for both.
 */
#include "core/ui/resilient_scroll_physics.h"

#include <algorithm>
#include <cmath>

namespace lumra::core::ui {

double ResilientBouncingScrollPhysics::frictionFactor(double overscrollFraction) const {
  const double k = _rate == DecelerationRate::normal ? 0.2 : 0.1;
  return std::pow(1 - overscrollFraction, 3) * k / kResistance;
}

double ResilientBouncingScrollPhysics::applyPhysicsToUserOffset(const ScrollMetrics& position,
                                                                double offset) const {
  if (!position.outOfRange()) return offset;
  const double pastStart = std::max(position.minExtent - position.pixels, 0.0);
  const double pastEnd = std::max(position.pixels - position.maxExtent, 0.0);
  const double past = std::max(pastStart, pastEnd);
  // A viewport of 800 gives a limit of 120. The return below also keeps a zero-height viewport
  // away from the divisions that follow.
  const double limit = kOverscrollLimit * position.viewportDimension;
  // At the limit the content no longer follows the drag at all, either way.
  if (past >= limit) return 0;
  const bool easing = (pastStart > 0 && offset < 0) || (pastEnd > 0 && offset > 0);
  double friction = easing ? frictionFactor((past - std::abs(offset)) / position.viewportDimension)
                           : frictionFactor(past / position.viewportDimension);
  // Fades the factor to 0 at the limit. With 60 of 120 used, 0.0528 halves to 0.0264, so a further
  // 10 pixel drag moves about 0.26.
  friction *= 1 - past / limit;
  const double magnitude = std::abs(offset);
  // When easing back, past / friction is the drag that uses up the overscroll; whatever exceeds it
  // moves the content one to one.
  const double moved =
      magnitude < past / friction ? magnitude * friction : past + (magnitude - past / friction);
  return (offset > 0 ? 1.0 : -1.0) * moved;
}

SpringDescription ResilientBouncingScrollPhysics::spring() const {
  return _rate == DecelerationRate::normal ? SpringDescription::withDampingRatio(0.4, 120, 1.0)
                                           : SpringDescription::withDampingRatio(0.2, 150, 1.1);
}

std::unique_ptr<Simulation> ResilientBouncingScrollPhysics::createBallisticSimulation(
    const ScrollMetrics& position, double velocity, Tolerance tolerance) const {
  // Tested before the velocity, because an overscrolled list must spring back even when released
  // at rest.
  if (position.outOfRange()) {
    const double target =
        position.pixels < position.minExtent ? position.minExtent : position.maxExtent;
    return std::make_unique<SpringSimulation>(spring(), position.pixels, target, velocity,
                                              tolerance);
  }
  if (std::abs(velocity) < tolerance.velocity) return nullptr;
  return std::make_unique<BouncingScrollSimulation>(position.pixels, velocity, position.minExtent,
                                                    position.maxExtent, spring(),
                                                    constantDeceleration(), tolerance);
}

double ResilientBouncingScrollPhysics::carriedMomentum(double velocity) const {
  const double sign = velocity > 0 ? 1.0 : velocity < 0 ? -1.0 : 0.0;
  // Grows faster than the velocity, up to the cap: 1000 carries about 104, 5000 about 1900.
  return sign * std::min(0.000416 * std::pow(std::abs(velocity), 1.8), 20000.0);
}

}  // namespace lumra::core::ui
