/*
 * Exercises the path from the TDLib library to its subscribers: a worker reads and decodes
 * objects, registers itself under a well-known port name, and managers find it there and
 * subscribe. The tests cover what arrives and in which order, when a running pipeline is shared,
 * replaced or ended, and what happens when the library cannot be opened. Most of them script a
 * fake library; the sharing test uses the real one. The registered name is shared by the whole
 * process, so each test has to leave no pipeline behind.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/ports/named_port_registry.h"
#include "support/test_support.h"
#include "telegram/engine/client/tdlib_client.h"
#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "telegram/engine/receive/tdlib_receive_manager_worker.h"
#include "telegram/engine/receive/tdlib_rx_worker_receiver.h"
#include "telegram/engine/tdlib/td_json_library.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;

// Looks the pipeline up as a manager would; nothing is returned while no pipeline is registered.
// Comparing two results tells whether the same pipeline is still in place.
std::optional<RegistrantPort> registeredPort() {
  return core::NamedPortRegistry::global().lookupPortByName<RegistrantMessage>(kRegistrantPortName);
}

class ReceivePipelineTest : public ::testing::Test {
 protected:
  // Managers local to a test body are already destroyed at this point, so their pipeline is on its
  // way out. Without the wait its reader could take objects meant for the next test.
  void TearDown() override { testing::waitForPipelineGone(); }
};

// The object without a type carries a name as well, so if it were let through it would show up as
// an extra entry between "a" and "b".
TEST_F(ReceivePipelineTest, ObjectsBeforeTheFirstSubscriberArriveInOrderAndNonObjectsAreSkipped) {
  testing::FakeTdjson::play(
      R"({"emit": [{"@type": "updateOption", "name": "a"}, "not json at all", [1, 2], )"
      R"({"name": "an object without a type"}, {"@type": "updateOption", "name": "b"}, )"
      R"({"@type": "updateOption", "name": "c"}]})");
  // The pipeline reads everything before anyone subscribes.
  ASSERT_TRUE(TdlibReceiveManagerWorker::start(testing::fakeTdjsonPath()));
  // Nothing pending means that the reader has taken the whole script while there was no
  // subscriber, so the names below can only come from what the pipeline kept.
  waitUntil([] { return testing::FakeTdjson::pending() == 0; });

  TdlibReceiveManager manager(testing::fakeTdjsonPath());
  std::vector<std::string> names;
  // The listener is in place before subscribe(), because the kept objects may arrive as soon as
  // the subscription stands.
  auto sub =
      manager.listen([&](const TdObject& object) { names.push_back(object->value("name", "")); });
  EXPECT_TRUE(await(manager.subscribe()));
  waitUntil([&] { return names.size() >= 3; });
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ReceivePipelineTest, SecondManagerJoinsTheRunningPipelineUntilTheLastOneGoes) {
  testing::quietRealTdlib();
  auto first = std::make_unique<TdlibReceiveManager>(testing::realTdjsonPath());
  ASSERT_TRUE(await(first->subscribe()));
  const auto pipeline = registeredPort();
  auto second = std::make_unique<TdlibReceiveManager>(testing::realTdjsonPath());
  ASSERT_TRUE(await(second->subscribe()));

  // An unchanged port shows that the second manager joined the pipeline instead of starting and
  // registering another.
  EXPECT_TRUE(registeredPort() == pipeline);
  // A new thread bears its starter's name until it has named itself.
  waitUntil([] { return testing::pipelineReaders() > 0; });
  EXPECT_EQ(testing::pipelineReaders(), 1);
  EXPECT_EQ(testing::threadsNamed("TdlibRxWorker"), 1);

  // Both see what a client of either emits: the one decoded object, not a copy each.
  auto client = await(TdlibClient::start(first.get(), testing::realTdjsonPath()));
  // Both filters use the id of the one client, although it was started through the first manager.
  std::vector<TdObject> seenFirst, seenSecond;
  auto a = first->filter(client->clientId(), [&](const TdObject& o) { seenFirst.push_back(o); });
  auto b = second->filter(client->clientId(), [&](const TdObject& o) { seenSecond.push_back(o); });
  ASSERT_TRUE(await(client->invoke({{"@type", "testCallString"}, {"x", "both"}})));
  waitUntil([&] { return !seenFirst.empty() && !seenSecond.empty(); });
  // Compares addresses, not contents: equal copies would fail here.
  EXPECT_EQ(seenFirst.front().get(), seenSecond.front().get());

  // The pipeline outlives the manager that started it and ends with the last one.
  await(client->close(), 15s);
  client.reset();
  first.reset();
  // Leaves time for the first manager's departure to take effect; checked at once, the pipeline
  // might still be there merely because nothing had been handled yet.
  testing::pumpEvents(50ms);
  EXPECT_TRUE(registeredPort() == pipeline);
  EXPECT_EQ(testing::pipelineReaders(), 1);
  second.reset();
  testing::waitForPipelineGone();
}

TEST_F(ReceivePipelineTest, RegistrationThatNoLongerAnswersIsReplaced) {
  // This port is alive and registered but its handler ignores what it is sent, so a subscriber
  // gets no answer from it. The manager has to give up on it and start a pipeline of its own under
  // the same name.
  core::Port<RegistrantMessage> dead([](RegistrantMessage) {});
  ASSERT_TRUE(
      core::NamedPortRegistry::global().registerPortWithName(dead.sendPort(), kRegistrantPortName));
  testing::FakeTdjson::play("");
  TdlibReceiveManager manager(testing::fakeTdjsonPath());
  std::vector<json> received;
  auto sub = manager.listen([&](const TdObject& object) { received.push_back(*object); });
  ASSERT_TRUE(await(manager.subscribe()));

  ASSERT_TRUE(registeredPort().has_value());
  EXPECT_FALSE(*registeredPort() == dead.sendPort());
  // Played only after the replacement is registered, so its arrival proves that the new pipeline
  // is reading and delivers to this manager.
  testing::FakeTdjson::play(R"({"emit": [{"@type": "updateOption", "name": "after"}]})");
  waitUntil([&] { return !received.empty(); });
  EXPECT_EQ(received.front()["name"], "after");
}

// Starting a worker directly, without a manager, always sets up a new pipeline; joining a running
// one is the manager's part.
TEST_F(ReceivePipelineTest, NewRegistrantUnmapsTheOldOne) {
  testing::FakeTdjson::play("");
  ASSERT_TRUE(TdlibReceiveManagerWorker::start(testing::fakeTdjsonPath()));
  const auto old = registeredPort();
  ASSERT_TRUE(TdlibReceiveManagerWorker::start(testing::fakeTdjsonPath()));

  EXPECT_FALSE(registeredPort() == old);
  // The old port must have stopped answering, not merely have lost its name, so it is pinged
  // directly and gets 200 ms to stay silent.
  EXPECT_FALSE(
      TdlibReceiveManagerWorker::sendMessage(*old, {PingRequest{}}, false, 200ms).has_value());
  waitUntil([] { return testing::pipelineReaders() == 1; });

  // Subscribing and leaving ends the survivor too.
  TdlibReceiveManager manager(testing::fakeTdjsonPath());
  EXPECT_TRUE(await(manager.subscribe()));
}

// A pipeline that is ending must not read what its successor's subscriber is owed.
TEST_F(ReceivePipelineTest, PipelineStartedRightAfterAnotherEndedMissesNothing) {
  // The manager goes at the end of each round and the next one starts without waiting for the old
  // pipeline to end. The overlap depends on timing, hence ten rounds, with the round number shown
  // on failure.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    testing::FakeTdjson::play("");
    TdlibReceiveManager manager(testing::fakeTdjsonPath());
    std::vector<json> received;
    auto sub = manager.listen([&](const TdObject& object) { received.push_back(*object); });
    ASSERT_TRUE(await(manager.subscribe()));
    testing::FakeTdjson::play(R"({"emit": [{"@type": "updateOption", "name": "x"}]})");
    ASSERT_NO_THROW(waitUntil([&] { return !received.empty(); }, 2s));
  }
}

// A reader told to stop may still be waiting in `td_receive` when its successor's object comes.
TEST_F(ReceivePipelineTest, AReaderStoppedMidWaitLeavesWhatItReadsToTheNextReader) {
  testing::FakeTdjson::play("");
  auto library = TdJsonLibrary::open(testing::fakeTdjsonPath());
  // The mailboxes are declared before the ports that push into them, so they are still there for a
  // late delivery while the ports are being destroyed.
  core::Mailbox<TdObjects> oldMail, newMail;
  core::Port<TdObjects> oldPort([&](TdObjects objects) { oldMail.push(std::move(objects)); });
  core::Port<TdObjects> newPort([&](TdObjects objects) { newMail.push(std::move(objects)); });
  auto old = std::make_unique<TdlibRxWorkerReceiver>(library, oldPort.sendPort());
  // Once it has read something, the old reader holds the turn; the successor waits for it.
  testing::FakeTdjson::play(R"({"emit": [{"@type": "updateOption", "name": "before"}]})");
  ASSERT_TRUE(oldMail.pop(2000ms).has_value());
  TdlibRxWorkerReceiver successor(library, newPort.sendPort());

  // Destroying the reader waits until it has stopped, so it happens on a second thread while this
  // one goes on. The 20 ms let the stop request land while the old reader is still waiting; only
  // then does "x" appear, and it has to reach the successor.
  std::thread stopping([&] { old.reset(); });
  std::this_thread::sleep_for(20ms);
  testing::FakeTdjson::play(R"({"emit": [{"@type": "updateOption", "name": "x"}]})");
  stopping.join();
  auto read = newMail.pop(2000ms);
  ASSERT_TRUE(read.has_value());
  ASSERT_EQ(read->size(), 1u);
  EXPECT_EQ(read->front()->value("name", ""), "x");
  // No waiting is needed: the old reader was gone after the join and "x" has already been read by
  // the other one, so a stray copy would be here by now.
  EXPECT_FALSE(oldMail.pop(0ms).has_value());
}

TEST_F(ReceivePipelineTest, LibraryThatDoesNotOpenFailsTheConnectionForGood) {
  testing::EngineLogCapture log;
  TdlibReceiveManager manager(QStringLiteral("/nonexistent/libtdjson.so"));
  // The long limit leaves room for the worker's repeated attempts to start, five according to the
  // log line checked below.
  EXPECT_FALSE(await(manager.subscribe(), 10s));
  EXPECT_FALSE(manager.online());
  // The failure is final: a second subscribe() reports it again, and the single line for the fifth
  // attempt shows that no new series was started.
  EXPECT_FALSE(await(manager.subscribe()));
  EXPECT_FALSE(registeredPort().has_value());
  EXPECT_TRUE(log.lines().filter("TdlibRxWorker Start failed (attempt 5 of 5)").size() == 1)
      << log.lines().join('\n').toStdString();
}

}  // namespace
}  // namespace lumra::telegram
