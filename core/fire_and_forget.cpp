#include "core/fire_and_forget.h"

#include "core/uncaught_errors.h"

namespace lumra::core {

namespace {
QCoro::Task<> awaitAndReport(QCoro::Task<> task, std::string context) {
  try {
    co_await std::move(task);
  } catch (...) {
    reportUncaughtError(context, std::current_exception());
  }
}
}  // namespace

void fireAndForget(QCoro::Task<> task, std::string context) {
  // QCoro tasks start eagerly and free themselves when dropped unfinished.
  awaitAndReport(std::move(task), std::move(context));
}

}  // namespace lumra::core
