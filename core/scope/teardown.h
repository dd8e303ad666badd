#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace lumra::core {

// The undo steps of a scope's `init`, added as each member is built and run in reverse by
// `dispose`: a scope whose init failed half-way undoes exactly what it built. Runs once.
class Teardown {
 public:
  void add(std::function<void()> step) { _steps.push_back(std::move(step)); }

  void run() {
    auto steps = std::exchange(_steps, {});
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) (*step)();
  }

 private:
  std::vector<std::function<void()>> _steps;
};

}  // namespace lumra::core
