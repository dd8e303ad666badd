/*
 * Holds one process-wide handler behind a mutex and passes reported errors to it, or to qCritical
 * while none is set.
 */
#include "core/uncaught_errors.h"

#include <QtGlobal>
#include <mutex>

namespace lumra::core {

namespace {
std::mutex handlerMutex;
UncaughtErrorHandler& handlerSlot() {
  static UncaughtErrorHandler handler;
  return handler;
}
}  // namespace

void setUncaughtErrorHandler(UncaughtErrorHandler handler) {
  std::lock_guard lock(handlerMutex);
  handlerSlot() = std::move(handler);
}

void reportUncaughtError(const std::string& context, std::exception_ptr error) {
  UncaughtErrorHandler handler;
  {
    // Copied under the lock but called after it is released, so a handler that reports an error or
    // sets another handler does not block on the mutex its own thread holds.
    std::lock_guard lock(handlerMutex);
    handler = handlerSlot();
  }
  if (handler) {
    handler(context, error);
  } else {
    qCritical("Uncaught error in %s: %s", context.c_str(), describeError(error).c_str());
  }
}

std::string describeError(std::exception_ptr error) {
  if (!error) return "unknown error";
  try {
    // An exception_ptr can't be inspected directly, so it is thrown again to reach what().
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace lumra::core
