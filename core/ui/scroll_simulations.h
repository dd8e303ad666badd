#pragma once

#include <limits>
#include <memory>

namespace lumra::core::ui {

// How close counts as arrived: within `distance` pixels and below `velocity` pixels/s.
struct Tolerance {
  double distance = 1e-3;
  double time = 1e-3;
  double velocity = 1e-3;

  // The tolerance of a scrollable on a screen with this device pixel ratio.
  static Tolerance forDevicePixelRatio(double ratio);
};

struct SpringDescription {
  double mass;
  double stiffness;
  double damping;

  static SpringDescription withDampingRatio(double mass, double stiffness, double ratio);
};

// A motion over time in seconds.
class Simulation {
 public:
  explicit Simulation(Tolerance tolerance) : _tolerance(tolerance) {}
  virtual ~Simulation() = default;
  virtual double x(double time) const = 0;
  virtual double dx(double time) const = 0;
  virtual bool isDone(double time) const = 0;
  const Tolerance& tolerance() const { return _tolerance; }

 private:
  Tolerance _tolerance;
};

// A damped spring from `start` to `end`, starting with `velocity`; settles exactly at `end`.
class SpringSimulation : public Simulation {
 public:
  SpringSimulation(SpringDescription spring, double start, double end, double velocity,
                   Tolerance tolerance = {});
  double x(double time) const override;
  double dx(double time) const override;
  bool isDone(double time) const override;

 private:
  enum class Kind { critical, overdamped, underdamped };
  double solutionX(double time) const;
  Kind _kind;
  double _end;
  double _r1 = 0, _r2 = 0, _w = 0, _c1 = 0, _c2 = 0;
};

// Exponential drag with an optional constant deceleration.
class FrictionSimulation : public Simulation {
 public:
  FrictionSimulation(double drag, double position, double velocity, double constantDeceleration = 0,
                     Tolerance tolerance = {});
  double x(double time) const override;
  double dx(double time) const override;
  bool isDone(double time) const override;
  double finalX() const;
  // When the motion passes `x`; infinity when it never does.
  double timeAtX(double x) const;

 private:
  double _drag, _dragLog, _x, _v, _constantDeceleration, _finalTime;
};

// A fling that slows by friction and, on crossing an extent, springs back to it.
class BouncingScrollSimulation : public Simulation {
 public:
  static constexpr double kMaxSpringTransferVelocity = 5000;
  static constexpr double kDrag = 0.135;

  BouncingScrollSimulation(double position, double velocity, double leadingExtent,
                           double trailingExtent, SpringDescription spring,
                           double constantDeceleration, Tolerance tolerance);
  double x(double time) const override;
  double dx(double time) const override;
  bool isDone(double time) const override;

 private:
  const Simulation& at(double time, double& offset) const;

  std::unique_ptr<FrictionSimulation> _friction;
  std::unique_ptr<SpringSimulation> _spring;
  double _springTime = std::numeric_limits<double>::infinity();
};

}  // namespace lumra::core::ui
