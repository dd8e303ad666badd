/*
 * Covers the one-shot result type Completer and what is built on it: waiting with a deadline, and
 * a registry that matches answers to calls by key. The small coroutines up front each await a
 * completer in a slightly different way, and the difference matters: one that holds a copy keeps
 * the completer alive, one that holds only the awaiter does not. They run up to their first
 * suspension when called, so a waiter is in place before the test settles anything.
 */
#include "core/completer.h"

#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/request_registry.h"
#include "core/wait_with_deadline.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;

// Written on the thread that resumes and polled from the test's thread, hence the atomics.
struct Resumption {
  std::atomic<QThread*> thread = nullptr;
  std::atomic<int> value = 0;
};

QCoro::Task<> awaitAndRecord(Completer<int> completer, Resumption* out) {
  auto arrival = completer.wait();
  const int value = co_await arrival;
  // The value goes first because the test polls the thread field: once that is set, the value is
  // there to be read.
  out->value = value;
  out->thread = QThread::currentThread();
}

TEST(Completer, EachWaiterResumesOnTheThreadItAwaitedFrom) {
  QThread worker;
  worker.start();
  QObject onWorker;
  onWorker.moveToThread(&worker);

  Completer<int> completer;
  Resumption there;
  std::atomic<bool> waiting = false;
  // The object lives on the worker thread, so the call is queued to that thread's event loop and
  // the await starts there.
  QMetaObject::invokeMethod(&onWorker, [&] {
    awaitAndRecord(completer, &there);
    // Reached once the coroutine has suspended, so the completer is not settled before this waiter
    // is registered.
    waiting = true;
  });
  Resumption here;
  awaitAndRecord(completer, &here);
  waitUntil([&] { return waiting.load(); });

  // Settled from a third thread: neither waiter may run on it.
  std::thread([completer]() mutable { completer.complete(7); }).join();
  waitUntil([&] { return there.thread && here.thread; });
  EXPECT_EQ(there.thread, &worker);
  EXPECT_EQ(there.value, 7);
  EXPECT_EQ(here.thread, QThread::currentThread());
  EXPECT_EQ(here.value, 7);

  // The thread has to end before its QThread is destroyed; Qt aborts when a running one is.
  worker.quit();
  worker.wait();
}

QCoro::Task<int> awaitValue(Completer<int> completer) {
  auto arrival = completer.wait();
  co_return co_await arrival;
}

TEST(Completer, CarriesAFailureAndTheFirstSettlementWins) {
  Completer<int> completer;
  auto first = awaitValue(completer);
  EXPECT_TRUE(completer.fail(std::make_exception_ptr(StateError("gone"))));
  EXPECT_FALSE(completer.complete(1));
  EXPECT_THROW(await(std::move(first)), StateError);
  EXPECT_THROW(await(awaitValue(completer)), StateError);  // already settled: at once

  Completer<> done;
  EXPECT_FALSE(done.isCompleted());
  done.complete();
  // The completer is already settled, so neither the hour nor the null fallback comes into play.
  EXPECT_NO_THROW(await(waitWithDeadline(done, 1h, std::exception_ptr())));
}

// Takes the awaiter alone. With a Completer parameter, as in awaitValue, the coroutine itself
// would hold a copy and the last one would never go.
QCoro::Task<int> arrive(Completer<int>::Awaiter arrival) {
  co_return co_await arrival;
}

TEST(Completer, WaitersFailOnceTheLastCopyGoesUnsettled) {
  // Optionals let each copy be destroyed at a chosen moment.
  std::optional<Completer<int>> completer(std::in_place);
  std::optional<Completer<int>> copy = completer;
  auto waiting = arrive(completer->wait());
  completer.reset();
  testing::pumpEvents();
  EXPECT_FALSE(waiting.isReady());  // a copy may still settle it
  copy.reset();
  EXPECT_THROW(await(std::move(waiting)), StateError);

  // Settled before the last copy went: the outcome stays.
  std::optional<Completer<int>> settled(std::in_place);
  auto arrival = settled->wait();
  settled->complete(5);
  settled.reset();
  EXPECT_EQ(await(arrive(arrival)), 5);
}

QCoro::Task<> arriveAndRecord(Completer<int>::Awaiter arrival, std::vector<int>* order) {
  const int value = co_await arrival;
  order->push_back(value);
}

// Results settled one after another (a database thread's jobs) reach their awaiters in that
// order, even when the later one is settled before anyone awaits it.
TEST(Completer, AWaitInTurnResumesBehindTheResumptionsQueuedBeforeIt) {
  Completer<int> first;
  Completer<int> second;
  std::vector<int> order;
  auto earlier = arriveAndRecord(first.wait(), &order);
  first.complete(1);
  second.complete(2);
  // The second completer is settled already, so a plain wait would go on at once and record 2
  // before 1. Waiting in turn queues it behind the first one's resumption, which is why the order
  // is still empty on the next line.
  auto later = arriveAndRecord(second.waitInTurn(), &order);
  EXPECT_TRUE(order.empty());
  waitUntil([&] { return order.size() == 2; });
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(WaitWithDeadline, FallbackIsAValueOrAFailure) {
  // Nobody settles these completers, so the 10 ms run out: a plain fallback is returned, an
  // exception pointer is thrown.
  EXPECT_EQ(await(waitWithDeadline(Completer<int>(), 10ms, 3)), 3);
  EXPECT_THROW(
      await(waitWithDeadline(Completer<int>(), 10ms, std::make_exception_ptr(StateError("late")))),
      StateError);
}

// Answers by key; a time-out yields the owner's value, closing fails what waits and what comes.
class RequestRegistryTest : public ::testing::Test {
 protected:
  using Registry = RequestRegistry<int, int, std::string>;
  Registry registry{{.timedOut = [](Completer<int>& answer, const std::string&,
                                    std::chrono::milliseconds) { answer.complete(-1); },
                     .closed =
                         [](Completer<int>& answer, const std::string& label) {
                           answer.fail(std::make_exception_ptr(StateError("closed: " + label)));
                         }}};
};

TEST_F(RequestRegistryTest, AnswersMatchTheirKeysAndLateAnswersFindNobody) {
  auto one = registry.call(1, "one", 1h);
  auto two = registry.call(2, "two", 1h);
  // Answered in the opposite order to the calls, so only the key can bring 20 to the second one.
  EXPECT_TRUE(registry.answer(2, 20));
  EXPECT_TRUE(registry.fail(1, [](const std::string& label) {
    return std::make_exception_ptr(StateError(label + " refused"));
  }));
  EXPECT_EQ(await(std::move(two)), 20);
  EXPECT_THROW(await(std::move(one)), StateError);
  // The first answer removed the entry, so a second one for the same key finds no call.
  EXPECT_FALSE(registry.answer(2, 21));

  auto slow = registry.call(3, "slow", 10ms);
  EXPECT_EQ(await(std::move(slow)), -1);
  EXPECT_FALSE(registry.answer(3, 30));
  EXPECT_EQ(registry.size(), 0u);
}

TEST_F(RequestRegistryTest, FailWhereAndCloseSettleWithoutWaitingForTheTimeOut) {
  auto a = registry.call(1, "session-a", 1h);
  auto b = registry.call(2, "session-b", 1h);
  // Picks calls by label, not by key; the other call stays pending until the close.
  registry.failWhere([](const std::string& label) { return label == "session-a"; },
                     [](const std::string& label) {
                       return std::make_exception_ptr(StateError("detached: " + label));
                     });
  EXPECT_EQ(registry.size(), 1u);
  registry.close();
  try {
    await(std::move(a));
    ADD_FAILURE() << "no failure";
  } catch (const StateError& error) {
    // The wording tells which path settled the call: one left for the close would read "closed:
    // session-a".
    EXPECT_STREQ(error.what(), "detached: session-a");
  }
  EXPECT_THROW(await(std::move(b)), StateError);
  // A closed registry fails a new call at once rather than letting it wait an hour.
  EXPECT_THROW(await(registry.call(3, "after", 1h)), StateError);
}

}  // namespace
}  // namespace lumra::core
