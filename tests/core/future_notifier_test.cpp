/*
 * Drives a FutureNotifier through loads that the tests finish by hand, and checks which states its
 * listeners see and in what order. A test gives runFuture a loader that suspends on a LoadGate;
 * open or fail then resumes that loader, and awaiting the task from runFuture yields the outcome.
 * A Recorder attached before the step under test keeps data, loading flag and error flag as they
 * stand at each notification. The waitForValue tests need no gate: they change, dispose or destroy
 * a ValueNotifier while a wait on it is pending.
 */
#include "core/future_notifier.h"

#include <gtest/gtest.h>

#include <coroutine>
#include <stdexcept>

#include "core/errors.h"
#include "core/uncaught_errors.h"
#include "core/wait_for_value.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using testing::await;
using testing::pumpEvents;

// A load the test finishes by hand.
template <typename T>
struct LoadGate {
  // Filled when the loader suspends. open and fail resume it unchecked, so the load must have
  // started first: resuming an empty handle is undefined.
  std::coroutine_handle<> waiter;
  std::optional<T> value;
  std::exception_ptr error;

  struct Awaiter {
    LoadGate* gate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { gate->waiter = h; }
    T await_resume() {
      if (gate->error) std::rethrow_exception(gate->error);
      return *gate->value;
    }
  };

  void open(T v) {
    value = std::move(v);
    // The handle is emptied before the resume, so code running inside it can already store a new
    // waiter in the gate.
    std::exchange(waiter, {}).resume();
  }
  void fail(const std::string& message) {
    error = std::make_exception_ptr(std::runtime_error(message));
    std::exchange(waiter, {}).resume();
  }
};

// Wraps the gate's awaiter in a task, which is what a loader returns. QCoro tasks start at once,
// so the gate has its waiter before this call returns; the gate must outlive the suspended
// coroutine.
template <typename T>
QCoro::Task<T> passThrough(LoadGate<T>* gate) {
  typename LoadGate<T>::Awaiter awaiter{gate};
  co_return co_await awaiter;
}

struct Snapshot {
  std::optional<int> data;
  bool isLoading;
  bool hasError;
  bool operator==(const Snapshot&) const = default;
};

struct Recorder {
  explicit Recorder(FutureNotifier<int>& n)
      : sub(n.addListener([this, &n] {
          seen.push_back({n.data(), n.isLoading(), !!n.error()});
        })) {}
  std::vector<Snapshot> seen;
  // Declared after seen, so the list exists before the listener is registered and is destroyed
  // after the subscription. The listener captures this, so a Recorder must stay where it was
  // built.
  Subscription sub;
};

TEST(FutureNotifier, FirstLoadNotifiesOnlyAtTheEnd) {
  FutureNotifier<int> notifier;
  // A new notifier already counts as loading, so starting the load changes nothing a listener
  // could see.
  EXPECT_TRUE(notifier.isLoading());
  Recorder recorder(notifier);
  LoadGate<int> gate;
  auto run = notifier.runFuture([&] { return passThrough(&gate); });
  EXPECT_TRUE(recorder.seen.empty());
  gate.open(7);
  await(std::move(run));
  EXPECT_EQ(recorder.seen, (std::vector<Snapshot>{{7, false, false}}));
}

TEST(FutureNotifier, CleanDataEmptiesAndNotifiesBeforeTheLoaderRuns) {
  FutureNotifier<int> notifier(1, false);
  Recorder recorder(notifier);
  LoadGate<int> gate;
  std::vector<Snapshot> atLoaderStart;
  auto run = notifier.runFuture(
      [&] {
        // Copies what was recorded up to this moment, which proves the order: data emptied and
        // loading set first, loader called second.
        atLoaderStart = recorder.seen;
        return passThrough(&gate);
      },
      true);
  gate.open(2);
  await(std::move(run));
  EXPECT_EQ(atLoaderStart, (std::vector<Snapshot>{{std::nullopt, true, false}}));
  EXPECT_EQ(recorder.seen.back(), (Snapshot{2, false, false}));
}

TEST(FutureNotifier, CleanDataIsIgnoredWhileAlreadyLoading) {
  FutureNotifier<int> notifier(5, true);
  Recorder recorder(notifier);
  LoadGate<int> gate;
  auto run = notifier.runFuture([&] { return passThrough(&gate); }, true);
  EXPECT_EQ(notifier.data(), 5);
  EXPECT_TRUE(recorder.seen.empty());
  gate.open(6);
  await(std::move(run));
}

TEST(FutureNotifier, FailureKeepsOldDataStoresErrorAndReachesTheCaller) {
  FutureNotifier<int> notifier(3, false);
  Recorder recorder(notifier);
  LoadGate<int> failing;
  auto run = notifier.runFuture([&] { return passThrough(&failing); });
  failing.fail("offline");
  EXPECT_THROW(await(std::move(run)), std::runtime_error);
  // The start is recorded with the old 3 still there, then the failure: 3 kept, loading off, error
  // set.
  EXPECT_EQ(recorder.seen, (std::vector<Snapshot>{{3, true, false}, {3, false, true}}));
  EXPECT_EQ(describeError(notifier.error()), "offline");

  // The next load clears the error as it starts.
  LoadGate<int> next;
  auto retry = notifier.runFuture([&] { return passThrough(&next); });
  EXPECT_EQ(recorder.seen.back(), (Snapshot{3, true, false}));
  next.open(4);
  await(std::move(retry));
  EXPECT_EQ(recorder.seen.back(), (Snapshot{4, false, false}));
}

TEST(FutureNotifier, FailedLoadStartsAgainEvenThoughStillMarkedLoading) {
  // An error with loading set (e.g. set by hand) is not "already loading": the start notifies.
  FutureNotifier<int> notifier;
  LoadGate<int> failing;
  auto first = notifier.runFuture([&] { return passThrough(&failing); });
  failing.fail("x");
  EXPECT_THROW(await(std::move(first)), std::runtime_error);
  // Attached only after the first load failed, so the single entry expected below is the second
  // load's start.
  Recorder recorder(notifier);
  LoadGate<int> gate;
  auto second = notifier.runFuture([&] { return passThrough(&gate); });
  EXPECT_EQ(recorder.seen, (std::vector<Snapshot>{{std::nullopt, true, false}}));
  gate.open(1);
  await(std::move(second));
}

TEST(FutureNotifier, OverlappingLoadsBothRunAndTheLastToFinishWins) {
  FutureNotifier<int> notifier(0, false);
  LoadGate<int> slow, fast;
  auto a = notifier.runFuture([&] { return passThrough(&slow); });
  auto b = notifier.runFuture([&] { return passThrough(&fast); });
  fast.open(2);
  await(std::move(b));
  EXPECT_EQ(notifier.data(), 2);
  // The load that started first ends last, and its 1 replaces the newer load's 2.
  slow.open(1);
  await(std::move(a));
  EXPECT_EQ(notifier.data(), 1);
}

TEST(FutureNotifier, SetDataClearsErrorAndLoading) {
  FutureNotifier<int> notifier;
  Recorder recorder(notifier);
  notifier.setData(9);
  EXPECT_EQ(recorder.seen, (std::vector<Snapshot>{{9, false, false}}));
}

TEST(FutureNotifier, DisposedNotifierStoresTheResultButNotifiesNobody) {
  FutureNotifier<int> notifier(0, false);
  Recorder recorder(notifier);
  LoadGate<int> gate;
  auto run = notifier.runFuture([&] { return passThrough(&gate); });
  // Falls between start and finish: the start was recorded, while neither the load's end nor
  // setData(9) adds an entry, though the data still changes.
  notifier.dispose();
  gate.open(8);
  await(std::move(run));
  notifier.setData(9);
  EXPECT_EQ(recorder.seen.size(), 1u);  // only the start
  EXPECT_EQ(notifier.data(), 9);
}

TEST(FutureNotifier, LoadOutlivingItsNotifierStillCompletes) {
  auto notifier = std::make_unique<FutureNotifier<int>>();
  LoadGate<int> gate;
  auto run = notifier->runFuture([&] { return passThrough(&gate); });
  // The load is suspended at this point, so its remainder has to finish without the notifier.
  notifier.reset();
  gate.open(1);
  EXPECT_NO_THROW(await(std::move(run)));
}

TEST(WaitForValue, CompletesAtOnceWhenEqualElseOnTheFirstEqualChange) {
  ValueNotifier<int> value(1);
  EXPECT_NO_THROW(await(waitForValue(value, 1), std::chrono::milliseconds(100)));

  bool done = false;
  // Notifier and flag come in as parameters, which the coroutine's frame keeps; captures would
  // live in the lambda object instead.
  auto waiting = [](ValueNotifier<int>& v, bool& flag) -> QCoro::Task<> {
    co_await waitForValue(v, 3);
    flag = true;
  };
  auto task = waiting(value, done);
  // A change, but not to the wanted 3; pumping events gives a wrong wake-up the chance to show.
  value.set(2);
  pumpEvents();
  EXPECT_FALSE(done);
  value.set(3);
  value.set(4);
  value.set(3);  // settled already: nothing resumes twice
  await(std::move(task));
  EXPECT_TRUE(done);
}

TEST(WaitForValue, FailsWhenTheNotifierGoesFirst) {
  // Destroying the notifier and merely disposing it are separate ways to lose it, and both must
  // end the wait with an error.
  for (const bool destroyed : {true, false}) {
    SCOPED_TRACE(destroyed);
    auto value = std::make_unique<ValueNotifier<int>>(1);
    auto waiting = waitForValue(*value, 2);
    if (destroyed) {
      value.reset();
    } else {
      value->dispose();
    }
    EXPECT_THROW(await(std::move(waiting)), StateError);
  }
}

}  // namespace
}  // namespace lumra::core
