/*
 * Checks who hears a change or event, and when. Notifiers call their listeners directly from
 * within set or notifyListeners, while an EventStream delivers only once the event loop runs,
 * which is why its tests pump events before checking. A Subscription ties a listener to its
 * lifetime: cancelling or destroying it ends the calls. Listeners may subscribe, cancel or add
 * events while being called.
 */
#include "core/observable.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace lumra::core {
namespace {

using testing::pumpEvents;

// Setting an equal value is silent, so only the first set(2) is heard. After dispose the value is
// still stored, but nobody is told.
TEST(ValueNotifier, NotifiesOnlyOnChangeAndNeverAfterDispose) {
  ValueNotifier<int> value(1);
  std::vector<int> seen;
  auto sub = value.listen([&](const int& v) { seen.push_back(v); });
  value.set(1);
  value.set(2);
  value.set(2);
  value.dispose();
  value.set(3);
  EXPECT_EQ(seen, (std::vector<int>{2}));
  EXPECT_EQ(value.value(), 3);
}

TEST(ValueNotifier, ListenerMayCancelItselfAndOthersWhileNotified) {
  ValueNotifier<int> value(0);
  std::vector<std::string> calls;
  // Declared ahead of the listeners so that the first one can cancel itself and the second through
  // them.
  Subscription first, second, third;
  first = value.listen([&](const int&) {
    calls.push_back("first");
    first.cancel();
    second.cancel();
  });
  second = value.listen([&](const int&) { calls.push_back("second"); });
  third = value.listen([&](const int&) {
    calls.push_back("third");
    // A listener added during a notification is not called for that change, and this one ends with
    // its Subscription as the handler returns.
    auto late = value.listen([&](const int&) { calls.push_back("late"); });
  });
  value.set(1);
  value.set(2);
  // The first change reaches first, which cancels itself and second, and then third; the second
  // change finds only third.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "third"}));
}

TEST(ValueNotifier, DestroyedSubscriptionIsNeverCalled) {
  ValueNotifier<int> value(0);
  int calls = 0;
  {
    auto sub = value.listen([&](const int&) { ++calls; });
  }
  value.set(1);
  EXPECT_EQ(calls, 0);
}

// Adding 64 listeners in mid-notification makes the list grow while it is being walked, with
// another listener still to come after the one that adds them.
TEST(ValueNotifier, ListenerMaySubscribeManyOthersWhileNotified) {
  ValueNotifier<int> value(0);
  std::vector<Subscription> added;
  int addedCalls = 0;
  auto sub = value.listen([&](const int&) {
    for (int i = 0; i < 64; ++i) added.push_back(value.listen([&](const int&) { ++addedCalls; }));
  });
  auto after = value.listen([&](const int&) {});
  value.set(1);
  EXPECT_EQ(addedCalls, 0);
  // Drops the first 64, so the next change calls none of them and just adds 64 new ones.
  added.clear();
  value.set(2);
  EXPECT_EQ(addedCalls, 0);
  EXPECT_EQ(added.size(), 64u);
}

TEST(ChangeNotifier, NotifiesUntilDisposed) {
  ChangeNotifier notifier;
  int calls = 0;
  auto sub = notifier.addListener([&] { ++calls; });
  notifier.notifyListeners();
  notifier.dispose();
  notifier.notifyListeners();
  EXPECT_EQ(calls, 1);
}

TEST(EventStream, DeliversLaterInOrderAndDropsEventsNobodyHears) {
  EventStream<int> stream;
  stream.add(0);  // nobody listens: lost
  std::vector<int> seen;
  auto sub = stream.listen([&](const int& v) { seen.push_back(v); });
  stream.add(1);
  stream.add(2);
  EXPECT_TRUE(seen.empty());
  pumpEvents();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// To get an event, a listener must be subscribed when it is added and still be subscribed when it
// is delivered.
TEST(EventStream, ListenersJoiningAfterSendMissTheEventAndCancelledOnesAreSkipped) {
  EventStream<int> stream;
  std::vector<std::string> calls;
  auto early = stream.listen([&](const int&) { calls.push_back("early"); });
  auto leaving = stream.listen([&](const int&) { calls.push_back("leaving"); });
  stream.add(1);
  auto late = stream.listen([&](const int&) { calls.push_back("late"); });
  leaving.cancel();
  pumpEvents();
  EXPECT_EQ(calls, (std::vector<std::string>{"early"}));
}

// A listener that adds events, or waits in a nested event loop, lets nothing overtake the events
// already on their way.
TEST(EventStream, EventsKeepTheirOrderWhenListenersAddOrRunNestedLoops) {
  EventStream<int> stream;
  std::vector<int> seen;
  auto sub = stream.listen([&](const int& v) {
    seen.push_back(v);
    if (v == 1) stream.add(4);
    if (v == 2) {
      stream.add(5);
      // At this point 3, 4 and 5 are waiting. Whether they arrive inside this nested loop or after
      // it, they must keep that order.
      QCoreApplication::processEvents();
    }
  });
  stream.add(1);
  stream.add(2);
  stream.add(3);
  pumpEvents();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(EventStream, NothingAfterDispose) {
  EventStream<int> stream;
  int calls = 0;
  auto sub = stream.listen([&](const int&) { ++calls; });
  stream.add(1);
  // The event is already on its way here; disposing discards it as well.
  stream.dispose();
  stream.add(2);
  pumpEvents();
  EXPECT_EQ(calls, 0);

  auto gone = std::make_unique<EventStream<int>>();
  auto left = gone->listen([&](const int&) { ++calls; });
  gone->add(1);
  // The stream goes with an event pending and a Subscription alive, which must then end harmlessly
  // without its stream.
  gone.reset();
  pumpEvents();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace lumra::core
