/*
 * Gives position and velocity as functions of the seconds since a motion began, so callers may
 * sample at uneven intervals without building up error. SpringSimulation solves a damped spring in
 * closed form, and FrictionSimulation a decaying velocity with an extra constant deceleration.
 * BouncingScrollSimulation joins them: friction runs until it crosses an extent, then a spring
 * takes over with the speed left at that moment. The constructors work out the coefficients and
 * the handover time, and the query methods only evaluate them.
 */
#include "core/ui/scroll_simulations.h"

#include <cmath>
#include <functional>

namespace lumra::core::ui {

namespace {

bool nearZero(double value, double tolerance) {
  return std::abs(value) < tolerance;
}

// Newton's method with a fixed ten steps and no convergence test. It needs a first guess on the
// right side of the root and a df that is not 0 along the way.
double newton(double initialGuess, double target, const std::function<double(double)>& f,
              const std::function<double(double)>& df) {
  double x = initialGuess;
  for (int i = 0; i < 10; ++i) x -= (f(x) - target) / df(x);
  return x;
}

double sign(double v) {
  return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0;
}

}  // namespace

Tolerance Tolerance::forDevicePixelRatio(double ratio) {
  // Both limits shrink as pixels get denser: ratio 1 gives 1 pixel and 20 pixels/s, ratio 2 gives
  // 0.5 and 10.
  return Tolerance{.distance = 1.0 / ratio, .time = 1e-3, .velocity = 1.0 / (0.050 * ratio)};
}

SpringDescription SpringDescription::withDampingRatio(double mass, double stiffness, double ratio) {
  // A ratio of 1 makes damping² equal 4 * mass * stiffness, the critical case; above 1 is
  // overdamped, below 1 underdamped.
  return SpringDescription{mass, stiffness, ratio * 2.0 * std::sqrt(mass * stiffness)};
}

SpringSimulation::SpringSimulation(SpringDescription spring, double start, double end,
                                   double velocity, Tolerance tolerance)
    : Simulation(tolerance), _end(end) {
  // The motion is solved as a displacement from the end, which therefore decays to 0; x adds the
  // end back.
  const double distance = start - end;
  const double m = spring.mass, c = spring.damping, k = spring.stiffness;
  // The sign of this discriminant picks the form of the solution. In each branch _c1 and _c2 are
  // chosen so that at t = 0 the displacement is `distance` and its rate of change is `velocity`.
  const double cmk = c * c - 4 * m * k;
  // The normal spring is critically damped; rounding must not tip it either way.
  if (std::abs(cmk) <= 1e-9 * c * c) {
    _kind = Kind::critical;
    _r1 = -c / (2 * m);
    _c1 = distance;
    _c2 = velocity - _r1 * distance;
  } else if (cmk > 0) {
    _kind = Kind::overdamped;
    _r1 = (-c - std::sqrt(cmk)) / (2 * m);
    _r2 = (-c + std::sqrt(cmk)) / (2 * m);
    _c2 = (velocity - _r1 * distance) / (_r2 - _r1);
    _c1 = distance - _c2;
  } else {
    _kind = Kind::underdamped;
    _w = std::sqrt(4 * m * k - c * c) / (2 * m);
    _r1 = -(c / (2 * m));
    _c1 = distance;
    _c2 = (velocity - _r1 * distance) / _w;
  }
}

double SpringSimulation::solutionX(double t) const {
  switch (_kind) {
    case Kind::critical:
      return (_c1 + _c2 * t) * std::exp(_r1 * t);
    case Kind::overdamped:
      return _c1 * std::exp(_r1 * t) + _c2 * std::exp(_r2 * t);
    case Kind::underdamped:
      return std::exp(_r1 * t) * (_c1 * std::cos(_w * t) + _c2 * std::sin(_w * t));
  }
  return 0;
}

double SpringSimulation::x(double t) const {
  // Snaps to the end once done, since the exponentials only approach it.
  return isDone(t) ? _end : _end + solutionX(t);
}

double SpringSimulation::dx(double t) const {
  switch (_kind) {
    case Kind::critical: {
      const double power = std::exp(_r1 * t);
      return _r1 * (_c1 + _c2 * t) * power + _c2 * power;
    }
    case Kind::overdamped:
      return _c1 * _r1 * std::exp(_r1 * t) + _c2 * _r2 * std::exp(_r2 * t);
    case Kind::underdamped: {
      const double power = std::exp(_r1 * t);
      const double cosine = std::cos(_w * t), sine = std::sin(_w * t);
      return power * (_c2 * _w * cosine - _c1 * _w * sine) +
             _r1 * power * (_c2 * sine + _c1 * cosine);
    }
  }
  return 0;
}

bool SpringSimulation::isDone(double t) const {
  // Both tests are needed: a spring that starts on its end, as after a fling, has displacement 0
  // but is still moving fast.
  return nearZero(solutionX(t), tolerance().distance) && nearZero(dx(t), tolerance().velocity);
}

FrictionSimulation::FrictionSimulation(double drag, double position, double velocity,
                                       double constantDeceleration, Tolerance tolerance)
    : Simulation(tolerance),
      _drag(drag),
      _dragLog(std::log(drag)),
      _x(position),
      _v(velocity),
      _constantDeceleration(constantDeceleration * sign(velocity)),
      _finalTime(std::numeric_limits<double>::infinity()) {
  _finalTime = newton(
      0, 0, [this](double t) { return dx(t); },
      [this](double t) { return _v * std::pow(_drag, t) * _dragLog - _constantDeceleration; });
}

double FrictionSimulation::x(double t) const {
  if (t > _finalTime) return finalX();
  // The integral of dx from 0 to t, starting at _x. The logarithm is negative for a drag below 1,
  // so the motion goes the way of the velocity.
  return _x + _v * std::pow(_drag, t) / _dragLog - _v / _dragLog -
         (_constantDeceleration / 2) * t * t;
}

double FrictionSimulation::dx(double t) const {
  if (t > _finalTime) return 0;
  return _v * std::pow(_drag, t) - _constantDeceleration * t;
}

double FrictionSimulation::finalX() const {
  // Without constant deceleration the velocity never reaches 0, so this is the limit of x as time
  // grows: 1000 pixels/s at drag 0.135 travels about 499 pixels.
  if (_constantDeceleration == 0) return _x - _v / _dragLog;
  // x calls finalX only for times strictly after _finalTime, so this call does not recurse.
  return x(_finalTime);
}

double FrictionSimulation::timeAtX(double target) const {
  if (target == _x) return 0;
  const double end = finalX();
  // Targets behind the start or beyond the stopping point have no crossing time, and newton must
  // not be asked for one.
  if (_v == 0 || (_v > 0 ? (target < _x || target > end) : (target > _x || target < end)))
    return std::numeric_limits<double>::infinity();
  // The motion only slows down, so each step from 0 lands at or before the crossing and not after
  // it.
  return newton(
      0, target, [this](double t) { return x(t); }, [this](double t) { return dx(t); });
}

bool FrictionSimulation::isDone(double t) const {
  return std::abs(dx(t)) < tolerance().velocity;
}

BouncingScrollSimulation::BouncingScrollSimulation(double position, double velocity,
                                                   double leadingExtent, double trailingExtent,
                                                   SpringDescription spring,
                                                   double constantDeceleration, Tolerance tolerance)
    : Simulation(tolerance) {
  const auto springTo = [&](double from, double extent, double v) {
    return std::make_unique<SpringSimulation>(spring, from, extent, v, tolerance);
  };
  if (position < leadingExtent) {
    _spring = springTo(position, leadingExtent, velocity);
    // Minus infinity makes the spring answer for all times; _friction stays null in this case.
    _springTime = -std::numeric_limits<double>::infinity();
  } else if (position > trailingExtent) {
    _spring = springTo(position, trailingExtent, velocity);
    _springTime = -std::numeric_limits<double>::infinity();
  } else {
    _friction = std::make_unique<FrictionSimulation>(kDrag, position, velocity,
                                                     constantDeceleration, tolerance);
    const double finalX = _friction->finalX();
    // If the fling stops inside the extents, _springTime keeps its infinite default and _spring
    // stays null, which at relies on.
    if (velocity > 0 && finalX > trailingExtent) {
      _springTime = _friction->timeAtX(trailingExtent);
      // Starts on the extent itself, so position carries over smoothly, and so does speed unless
      // the cap cuts it.
      _spring = springTo(trailingExtent, trailingExtent,
                         std::min(_friction->dx(_springTime), kMaxSpringTransferVelocity));
    } else if (velocity < 0 && finalX < leadingExtent) {
      _springTime = _friction->timeAtX(leadingExtent);
      _spring = springTo(leadingExtent, leadingExtent,
                         std::max(_friction->dx(_springTime), -kMaxSpringTransferVelocity));
    }
  }
}

const Simulation& BouncingScrollSimulation::at(double time, double& offset) const {
  if (time > _springTime) {
    // The spring counts from the crossing: with a crossing at 0.3 s, time 0.5 asks it for 0.2. A
    // spring that ran from the start has an infinite _springTime and needs no shift.
    offset = std::isfinite(_springTime) ? _springTime : 0;
    return *_spring;
  }
  offset = 0;
  return *_friction;
}

double BouncingScrollSimulation::x(double time) const {
  double offset;
  const Simulation& s = at(time, offset);
  return s.x(time - offset);
}

double BouncingScrollSimulation::dx(double time) const {
  double offset;
  const Simulation& s = at(time, offset);
  return s.dx(time - offset);
}

bool BouncingScrollSimulation::isDone(double time) const {
  double offset;
  const Simulation& s = at(time, offset);
  return s.isDone(time - offset);
}

}  // namespace lumra::core::ui
