/*
 * Exercises the building blocks for asynchronous work: a lock for coroutines, detached tasks and
 * their error handler, rate limiters, a worker thread and ports that carry messages between
 * threads. Most results arrive through the event loop of the test's thread, so the tests run that
 * loop with `waitUntil`, `await` or `pumpEvents` before they look at them. The uncaught error
 * handler and the count of detached tasks outlive a single test, so tests that touch them put them
 * back.
 */
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>
#include <atomic>
#include <numeric>
#include <thread>

#include "core/async_lock.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/gui_thread.h"
#include "core/ports/port.h"
#include "core/rate_limit.h"
#include "core/uncaught_errors.h"
#include "core/worker.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::pumpEvents;
using testing::waitUntil;

// Records `id` on taking the lock and `-id` just before giving it up. The timer suspends the
// coroutine while it holds the guard, which gives the other holders a chance to break in if the
// lock let them.
QCoro::Task<> holdLock(AsyncLock& lock, std::vector<int>& order, int id) {
  auto guard = co_await lock.acquire();
  order.push_back(id);
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(5ms);
  co_await timer;
  order.push_back(-id);
}

// All three tasks are created before the first is awaited. QCoro tasks start at once, so 1 takes
// the lock while 2 and 3 queue behind it; awaiting each on creation would leave nothing to
// compete.
QCoro::Task<> allHolders(AsyncLock& lock, std::vector<int>& order) {
  auto a = holdLock(lock, order, 1);
  auto b = holdLock(lock, order, 2);
  auto c = holdLock(lock, order, 3);
  co_await std::move(a);
  co_await std::move(b);
  co_await std::move(c);
}

TEST(AsyncLock, OneHolderAtATimeInArrivalOrder) {
  AsyncLock lock;
  std::vector<int> order;
  await(allHolders(lock, order));
  EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2, 3, -3}));
  EXPECT_FALSE(lock.locked());
}

QCoro::Task<> failing() {
  co_await QCoro::sleepFor(1ms);
  throw StateError("boom");
}

TEST(FireAndForget, FailureReachesTheUncaughtHandler) {
  std::string seen;
  setUncaughtErrorHandler([&](const std::string& context, std::exception_ptr e) {
    seen = context + ": " + describeError(e);
  });
  fireAndForget(failing(), "test step");
  waitUntil([&] { return !seen.empty(); });
  EXPECT_EQ(seen, "test step: boom");
  // The handler refers to the local `seen`, so it must be removed before this function returns.
  setUncaughtErrorHandler(nullptr);
}

// The completer comes by value, yet settling the caller's copy ends this wait, because copies
// share one state.
QCoro::Task<> awaitSettled(Completer<> completer) {
  auto arrival = completer.wait();
  co_await arrival;
}

// What a thread about to end waits for: its own tasks, until they end well or not.
TEST(FireAndForget, CountsTheTasksRunningOnTheThreadThatStartedThem) {
  setUncaughtErrorHandler([](const std::string&, std::exception_ptr) {});
  // Counting from a baseline keeps the test independent of tasks that are already running.
  const auto before = runningDetachedTasks();
  Completer<> succeeds, fails;
  fireAndForget(awaitSettled(succeeds), "succeeds");
  fireAndForget(awaitSettled(fails), "fails");
  EXPECT_EQ(runningDetachedTasks(), before + 2);
  // Starts at 1 so that the 0 below can only come from the other thread's own count.
  std::size_t elsewhere = 1;
  std::thread([&] { elsewhere = runningDetachedTasks(); }).join();
  EXPECT_EQ(elsewhere, 0u);

  succeeds.complete();
  fails.fail(std::make_exception_ptr(StateError("boom")));
  waitUntil([&] { return runningDetachedTasks() == before; });
  setUncaughtErrorHandler(nullptr);
}

TEST(FireAndForget, FinishingRunsTheLoopUntilTheTasksEndOrTheDeadline) {
  ASSERT_EQ(runningDetachedTasks(), 0u) << "another test's tasks still run";
  Completer<> later, never;
  fireAndForget(awaitSettled(later), "later");
  QTimer::singleShot(20ms, [&] { later.complete(); });
  EXPECT_EQ(finishDetachedTasks(5s), 0u);

  // This task cannot end by itself, so the 50 ms deadline passes and the call reports 1 task left.
  // Completing it afterwards keeps it from leaking into later tests.
  fireAndForget(awaitSettled(never), "never");
  EXPECT_EQ(finishDetachedTasks(50ms), 1u);
  never.complete();
  EXPECT_EQ(finishDetachedTasks(5s), 0u);
}

TEST(Debouncer, RunsTheLatestActionOnceAfterQuiet) {
  Debouncer debounce(20ms);
  std::vector<int> runs;
  debounce.call([&] { runs.push_back(1); });
  debounce.call([&] { runs.push_back(2); });
  EXPECT_TRUE(runs.empty());
  waitUntil([&] { return !runs.empty(); });
  // Runs the loop for twice the quiet period, so a late run of the first action would show up.
  pumpEvents(40ms);
  EXPECT_EQ(runs, (std::vector<int>{2}));
}

TEST(Throttler, LeadingEdgeDropsCallsInsideTheWindow) {
  Throttler throttle(30ms);
  int runs = 0;
  EXPECT_TRUE(throttle.call([&] { ++runs; }));
  EXPECT_FALSE(throttle.call([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  waitUntil([&] { return !throttle.windowOpen(); });
  EXPECT_TRUE(throttle.call([&] { ++runs; }));
  EXPECT_EQ(runs, 2);
}

TEST(Throttler, TrailingEdgeRunsTheLatestDroppedActionWhenTheWindowEnds) {
  Throttler throttle(30ms, Throttler::Edge::trailing);
  std::vector<int> runs;
  // Call 1 runs at once and opens the window; 2 is held back and then replaced by 3, which runs
  // when the window ends.
  for (int i = 1; i <= 3; ++i) throttle.call([&runs, i] { runs.push_back(i); });
  EXPECT_EQ(runs, (std::vector<int>{1}));
  waitUntil([&] { return runs.size() == 2; });
  EXPECT_EQ(runs, (std::vector<int>{1, 3}));
  // The trailing run opened a window of its own; nothing more runs without a call.
  EXPECT_TRUE(throttle.windowOpen());
  waitUntil([&] { return !throttle.windowOpen(); });
  EXPECT_EQ(runs.size(), 2u);

  // With the window closed, 4 runs at once and 5 waits for the trailing edge, where `cancel` drops
  // it.
  throttle.call([&runs] { runs.push_back(4); });
  throttle.call([&runs] { runs.push_back(5); });
  throttle.cancel();
  pumpEvents(60ms);
  EXPECT_EQ(runs, (std::vector<int>{1, 3, 4}));
}

class Summer : public Worker<int> {
 public:
  explicit Summer(std::function<void(int)> report) : Worker(10ms), _report(std::move(report)) {}
  // Stopping belongs in this destructor: the thread calls `handle` and `tick` and uses the members
  // below, which are gone by the time the base destructor runs.
  ~Summer() override { stop(); }
  // Written on the worker's thread and read on the test's, hence atomic.
  std::atomic<int> ticks{0};

 protected:
  void handle(int value) override {
    _sum += value;
    // The closure takes copies, so it never reads `_sum` while the worker changes it, nor needs
    // the worker to be alive when it runs.
    postToGuiThread([report = _report, sum = _sum] { report(sum); });
  }
  void tick() override { ++ticks; }

 private:
  std::function<void(int)> _report;
  int _sum = 0;
};

TEST(Worker, HandlesMessagesOnItsThreadAndReportsOnTheGuiThread) {
  std::vector<int> sums;
  bool onGui = true;
  Summer worker([&](int sum) {
    onGui = onGui && isGuiThread();
    sums.push_back(sum);
  });
  worker.start();
  worker.post(1);
  worker.post(2);
  waitUntil([&] { return sums.size() == 2 && worker.ticks > 1; });
  worker.stop();
  EXPECT_FALSE(worker.running());
  EXPECT_EQ(sums, (std::vector<int>{1, 3}));
  EXPECT_TRUE(onGui);
}

// Messages from another thread arrive in send order, also past a handler that waits in a nested
// event loop while more arrive; a handler that destroys the context drops what still waits.
TEST(ContextPort, BurstsFromAnotherThreadArriveInOrder) {
  auto context = std::make_unique<QObject>();
  std::vector<int> seen;
  Port<int> port = contextPort<int>(context.get(), [&](int v) {
    EXPECT_TRUE(isGuiThread());
    seen.push_back(v);
    if (v == 10) {
      port.sendPort().send(1000);
      QCoreApplication::processEvents();
    }
    if (v == 1000) context.reset();
  });
  std::thread sender([send = port.sendPort()] {
    for (int i = 0; i < 1000; ++i) send.send(i);
  });
  // Joining blocks this thread's event loop until all 1000 values are sent. The 1000 that the
  // handler sends on seeing 10 therefore queues behind 999, which gives the sequence 0 to 1000, or
  // 1001 values.
  sender.join();
  waitUntil([&] { return !context; });
  testing::pumpEvents();
  std::vector<int> expected(1001);
  std::iota(expected.begin(), expected.end(), 0);
  EXPECT_EQ(seen, expected);
}

}  // namespace
}  // namespace lumra::core
