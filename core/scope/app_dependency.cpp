#include "core/scope/app_dependency.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "core/fire_and_forget.h"

namespace lumra::core {

namespace {

std::string typeName(const std::type_info& type) {
  int status = 0;
  std::unique_ptr<char, decltype(&std::free)> name(
      abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
  return status == 0 ? name.get() : type.name();
}

}  // namespace

void AppAsyncDependency::init(QWidget* context) {
  fireAndForget(runInit(context), typeName(typeid(*this)) + ".initAsync");
}

// A scope destroyed while it sets up (its widget went) ends quietly: nobody can use it any more.
QCoro::Task<> AppAsyncDependency::runInit(QWidget* context) {
  const std::weak_ptr<int> alive = _alive;
  try {
    co_await initAsync(context);
  } catch (...) {
    if (alive.expired()) co_return;
    throw;
  }
  if (alive.expired()) co_return;
  _completed.set(true);
}

}  // namespace lumra::core
