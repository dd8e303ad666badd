#pragma once

#include <QCoroTask>
#include <QWidget>
#include <memory>

#include "core/observable.h"

namespace lumra::core {

// A dependency scope: a set of services that one part of the UI tree shares. `context` is the
// widget the scope is provided at, so a scope can read the scopes around it.
class AppDependency {
 public:
  virtual ~AppDependency() = default;
  virtual void init(QWidget* context) = 0;
  virtual void dispose() = 0;
};

// A scope whose set-up waits on something. `init` starts `initAsync` and completes the scope
// only when it has finished without failure; a failure is an uncaught error and leaves the
// scope incomplete for good, unless the scope was destroyed meanwhile.
class AppAsyncDependency : public AppDependency {
 public:
  void init(QWidget* context) final;
  ValueNotifier<bool>& completed() { return _completed; }

 protected:
  virtual QCoro::Task<> initAsync(QWidget* context) = 0;

 private:
  QCoro::Task<> runInit(QWidget* context);

  ValueNotifier<bool> _completed{false};
  std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

}  // namespace lumra::core
