#include "core/fire_and_forget.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <memory>

#include "core/uncaught_errors.h"

namespace lumra::core {

namespace {

using Count = std::shared_ptr<std::atomic<std::size_t>>;

// Of the thread that started the tasks, which may end them from another thread.
const Count& threadCount() {
  thread_local const Count count = std::make_shared<std::atomic<std::size_t>>(0);
  return count;
}

// Counted from the task's start to its end; a task never resumed stays counted.
class Running {
 public:
  explicit Running(Count count) : _count(std::move(count)) { ++*_count; }
  ~Running() { --*_count; }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

 private:
  Count _count;
};

QCoro::Task<> awaitAndReport(QCoro::Task<> task, std::string context) {
  const Running running(threadCount());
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

std::size_t runningDetachedTasks() {
  return *threadCount();
}

std::size_t finishDetachedTasks(std::chrono::milliseconds timeout) {
  const QDeadlineTimer deadline(timeout, Qt::PreciseTimer);
  // Each wait ends by the deadline at the latest; armed anew, as a timer may fire a little early.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  auto* loop = QAbstractEventDispatcher::instance();
  while (runningDetachedTasks() > 0 && !deadline.hasExpired()) {
    wake.start(std::max<qint64>(1, deadline.remainingTime()));
    loop->processEvents(QEventLoop::WaitForMoreEvents);
  }
  return runningDetachedTasks();
}

}  // namespace lumra::core
