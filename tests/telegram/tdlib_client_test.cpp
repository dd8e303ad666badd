/*
 * Checks a TDLib client from start to close: matching answers to requests, time-outs, keeping
 * updates apart from answers, closing, and the heartbeat that closes a client whose GUI side has
 * gone silent. Requests leave through the client, while answers and updates come back through the
 * receive manager, which therefore has to be subscribed first and dropped last. One group of tests
 * scripts a fake library to control order and delay; the other repeats the central cases against
 * the real library offline.
 */
#include "telegram/engine/client/tdlib_client.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <nlohmann/json.hpp>

#include "core/ports/named_port_registry.h"
#include "core/worker.h"
#include "support/test_support.h"
#include "telegram/engine/client/tdlib_toolbox.h"
#include "telegram/engine/receive/tdlib_receive_manager.h"
#include "telegram/engine/receive/tdlib_receive_manager_worker.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram_test_support.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;

// Without extra, a close request from either side counts. With TdlibClientWorker::kSelfCloseExtra
// only a close sent by the worker on its own does, which tells it from one asked for through
// close(). Missing fields fall back to defaults, so other requests simply do not match.
bool isClose(const json& request, int clientId, std::optional<std::uint32_t> extra = {}) {
  return request.value("@type", "") == "close" && request.value("@client_id", 0) == clientId &&
         (!extra || request.value("@extra", 0u) == *extra);
}

bool fakeWasSent(const std::function<bool(const json&)>& predicate) {
  // The list is kept in a local so that begin() and end() belong to the same object.
  const json sent = testing::FakeTdjson::sent();
  return std::any_of(sent.begin(), sent.end(), predicate);
}

// Sends the whole batch before waiting for the first answer, since a QCoro task starts running
// when it is called. The answers are returned in the order of the requests, whatever order they
// arrive in. The requests are taken by value because the coroutine may outlive the caller's
// arguments; the client has to stay alive until it ends.
QCoro::Task<std::vector<std::optional<json>>> invokeAll(TdlibClient* client,
                                                        std::vector<json> requests) {
  std::vector<QCoro::Task<std::optional<json>>> inFlight;
  for (auto& request : requests) inFlight.push_back(client->invoke(std::move(request)));
  std::vector<std::optional<json>> answers;
  for (auto& task : inFlight) {
    auto answer = co_await task;
    answers.push_back(std::move(answer));
  }
  co_return answers;
}

// Holds the manager for both groups of tests. TearDown drops it before waiting, because the
// pipeline does not end while a manager is subscribed; the other way round the wait would not
// succeed.
class ClientTest : public ::testing::Test {
 protected:
  void startManager(const QString& path) {
    manager = std::make_unique<TdlibReceiveManager>(path);
    ASSERT_TRUE(await(manager->subscribe()));
  }
  void TearDown() override {
    manager.reset();
    testing::waitForPipelineGone();
  }
  std::unique_ptr<TdlibReceiveManager> manager;
};

// --- against the scripted library ---

constexpr char kClosedState[] =
    R"({"@type": "updateAuthorizationState", "authorization_state": {"@type": "authorizationStateClosed"}})";

// Builds one script line that reacts to a close request. The script holds one rule per line, hence
// the newline at the end.
std::string closeRule(const std::string& fields) {
  return R"({"on": {"@type": "close"}, )" + fields + "}\n";
}

class FakeClientTest : public ClientTest {
 protected:
  void SetUp() override {
    play("");
    startManager(testing::fakeTdjsonPath());
  }
  // After the test's own rules, the scripted library closes clients as TDLib does.
  static void play(const std::string& script) {
    // The two rules work as a pair on one close request: the first answers "ok" and, being marked
    // "also", leaves the request to the second, which reports the closed state. The test's rules
    // come first, so one that handles close without "also" keeps this default from acting; the
    // tests of late or missing closing depend on that.
    testing::FakeTdjson::play(
        script + "\n" + closeRule(R"("answer": {"@type": "ok"}, "also": true, "repeat": true)") +
        closeRule(R"("emit": [)" + std::string(kClosedState) + R"(], "repeat": true)"));
  }
  std::unique_ptr<TdlibClient> startClient(HeartbeatTiming timing = {},
                                           std::chrono::milliseconds closeTimeout = 2s) {
    return await(
        TdlibClient::start(manager.get(), testing::fakeTdjsonPath(), timing, closeTimeout));
  }
};

TEST_F(FakeClientTest, AnswersMatchTheirRequestsWhateverTheirOrder) {
  // The first answer takes 120 ms and the second 10 ms, so they arrive in reverse. Each still ends
  // up with its own request, and the differing "@extra" values are what tells them apart.
  play(R"(
{"on": {"@type": "getUser", "user_id": 1}, "answer": {"@type": "user", "id": 1}, "delay_ms": 120}
{"on": {"@type": "getUser", "user_id": 2}, "answer": {"@type": "user", "id": 2}, "delay_ms": 10}
)");
  auto client = startClient();
  const auto answers = await(invokeAll(client.get(), {json{{"@type", "getUser"}, {"user_id", 1}},
                                                      json{{"@type", "getUser"}, {"user_id", 2}}}));
  ASSERT_TRUE(answers[0] && answers[1]);
  EXPECT_EQ((*answers[0])["id"], 1);
  EXPECT_EQ((*answers[1])["id"], 2);
  EXPECT_NE((*answers[0])["@extra"], (*answers[1])["@extra"]);
}

// No rule matches the request, so it runs into its 300 ms limit and yields nothing instead of
// throwing.
TEST_F(FakeClientTest, UnansweredRequestYieldsNothingAfterItsTimeAndLogsOnlyItsType) {
  testing::EngineLogCapture log;
  auto client = startClient();
  QElapsedTimer clock;
  clock.start();
  const auto answer = await(
      client->invoke({{"@type", "checkAuthenticationPassword"}, {"password", "hunter2"}}, 300ms));
  EXPECT_FALSE(answer);
  EXPECT_GE(clock.elapsed(), 300);

  const json sent = testing::FakeTdjson::sent();
  ASSERT_EQ(sent.size(), 1u);
  // The client picks this number itself, so the test reads it back from what the library received
  // in order to build the expected log line.
  const auto extra = sent[0]["@extra"].get<std::uint32_t>();
  EXPECT_TRUE(log.lines().contains(
      QStringLiteral("TdlibClient. Timeout on request checkAuthenticationPassword@%1").arg(extra)));
  // A request may carry secrets such as a password, so its contents must not get into any captured
  // line, only its type and number.
  EXPECT_TRUE(log.lines().filter("hunter2").isEmpty());
}

TEST_F(FakeClientTest, UpdatesAndAnswersAreKeptApart) {
  // Besides the real answer, the script emits an update and an "ok" whose "@extra" of 99 belongs
  // to no waiting request. That stray answer must neither end the request nor turn up among the
  // updates.
  play(R"(
{"on": {"@type": "getMe"}, "emit": [{"@type": "updateUser", "user": {"id": 5}}, {"@type": "ok", "@extra": 99}], "answer": {"@type": "user", "id": 5}}
)");
  auto client = startClient();
  TdlibToolbox toolbox(*client);
  EXPECT_EQ(toolbox.clientId(), client->clientId());
  std::vector<json> updates;
  auto sub = toolbox.updates().listen([&](const TdObject& update) { updates.push_back(*update); });

  const auto answer = await(toolbox.invoke({{"@type", "getMe"}}));
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["@type"], "user");
  waitUntil([&] { return !updates.empty(); });
  // Leaves the stray "ok" time to arrive before the updates are counted.
  testing::pumpEvents(20ms);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0]["@type"], "updateUser");
}

TEST_F(FakeClientTest, CloseAsksTdlibAndEndsTheClient) {
  auto client = startClient();
  await(client->close());
  EXPECT_TRUE(fakeWasSent([&](const json& r) { return isClose(r, client->clientId()); }));
  // Nothing, at once: the hour-long time-out is never waited for.
  EXPECT_FALSE(await(client->invoke({{"@type", "getMe"}}, 1h)));
  // The close request is still the only one sent: getMe was turned down by the client itself and
  // never reached the library.
  EXPECT_EQ(testing::FakeTdjson::sent().size(), 1u);
}

TEST_F(FakeClientTest, CloseEndsOnlyOnceTdlibReportsTheClientClosed) {
  // TDLib answers "ok" at once and reports the client closed later.
  play(closeRule(R"("answer": {"@type": "ok"}, "also": true)") +
       closeRule(R"("emit": [)" + std::string(kClosedState) + R"(], "delay_ms": 300)"));
  auto client = startClient();
  std::vector<std::string> seen;
  auto watch = manager->filter(client->clientId(), [&](const TdObject& shared) {
    const json& object = *shared;
    seen.push_back(
        object.value("/authorization_state/@type"_json_pointer, object.value("@type", "")));
  });
  // close() may not return on the "ok" alone; if it did, the second name would still be absent
  // from the list.
  await(client->close());
  EXPECT_EQ(seen, (std::vector<std::string>{"ok", "authorizationStateClosed"}));
}

TEST_F(FakeClientTest, CloseGivesUpWhenTdlibNeverReportsTheClientClosed) {
  testing::EngineLogCapture log;
  // Without "also", this rule stops the default ones from acting, so the closed state never comes
  // and close() has to end by its 400 ms limit.
  play(closeRule(R"("answer": {"@type": "ok"})"));
  auto client = startClient({}, 400ms);
  QElapsedTimer clock;
  clock.start();
  await(client->close());
  EXPECT_GE(clock.elapsed(), 400);
  EXPECT_TRUE(log.lines().contains(
      QStringLiteral("TdlibClient-C%1 Not closed in time").arg(client->clientId())));
  // Giving up ends the client just as a completed close does: a later request yields nothing at
  // once instead of waiting for an hour.
  EXPECT_FALSE(await(client->invoke({{"@type", "getMe"}}, 1h)));
}

// TDLib aborts a process that stops reading while it still closes a client.
TEST_F(FakeClientTest, PipelineOutlivesItsSubscribersUntilTdlibClosedTheDroppedClient) {
  struct Case {
    const char* name;
    std::string script;
    std::chrono::milliseconds closeTimeout;
    bool closedInTime;
  };
  const Case cases[] = {
      {"closed late",
       closeRule(R"("emit": [)" + std::string(kClosedState) + R"(], "delay_ms": 300)"), 3s, true},
      {"never closed", closeRule(R"("answer": {"@type": "ok"})"), 300ms, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::EngineLogCapture log;
    // SetUp has started a manager for the first case. Each case destroys it, so the second one
    // needs a new one.
    if (!manager) startManager(testing::fakeTdjsonPath());
    play(c.script);
    auto client = startClient({}, c.closeTimeout);
    const int id = client->clientId();
    QElapsedTimer clock;
    clock.start();
    // The client is dropped without close() and the manager right after it, so no subscriber is
    // left. From here the pipeline keeps itself alive until the client is closed or its time has
    // run out.
    client.reset();
    manager.reset();
    testing::waitForPipelineGone();
    // Both cases have to last 300 ms: the first because the closed state is delayed by that much,
    // the second because its close time-out is that long. A pipeline that ended with its last
    // subscriber would be gone sooner.
    EXPECT_GE(clock.elapsed(), 300);
    // Nothing may be left unread: in the first case the delayed closed state must have been taken
    // by the reader.
    EXPECT_EQ(testing::FakeTdjson::pending(), 0);
    // The complaint appears only in the second case; in the first, the closed state comes well
    // within the limit of 3 seconds.
    EXPECT_EQ(
        log.lines().contains(QStringLiteral("TdlibRxWorker Client %1 not closed in time").arg(id)),
        !c.closedInTime);
  }
}

TEST_F(FakeClientTest, OwnerGoneWithoutCloseStillClosesTheTdlibClient) {
  auto client = startClient();
  const int id = client->clientId();
  client.reset();
  // Checked right after the reset without waiting, so the close request has to be sent before the
  // destructor returns.
  EXPECT_TRUE(fakeWasSent(
      [&](const json& r) { return isClose(r, id, TdlibClientWorker::kSelfCloseExtra); }));
}

TEST_F(FakeClientTest, SilenceClosesTheClientOnlyAfterTheReadyMarker) {
  // Silence is tolerated for 200 ms. The short values keep the test quick, and the first check
  // below outlasts the limit threefold, 600 ms.
  const HeartbeatTiming timing{20ms, 200ms};
  auto client = startClient(timing);
  const int id = client->clientId();
  auto closed = [&] {
    return fakeWasSent(
        [&](const json& r) { return isClose(r, id, TdlibClientWorker::kSelfCloseExtra); });
  };
  // The GUI thread stays silent well past the limit: nothing happens before the marker.
  EXPECT_FALSE(testing::blockUntil(closed, timing.silenceLimit * 3));
  // From the marker on, silence counts. The clock starts here, and the check that 200 ms pass
  // shows that the silence before the marker is not held against the client.
  client->providersReady();
  QElapsedTimer clock;
  clock.start();
  EXPECT_TRUE(testing::blockUntil(closed, 5s));
  EXPECT_GE(clock.elapsed(), timing.silenceLimit.count());
}

TEST_F(FakeClientTest, AnsweredPingsKeepTheClientOpen) {
  // A roomy limit: a loaded machine may leave the GUI thread unscheduled for a while.
  const HeartbeatTiming timing{20ms, 1000ms};
  auto client = startClient(timing);
  client->providersReady();
  // Running the event loop is what lets the GUI side answer the pings. It runs for 2 seconds,
  // twice the limit, so unanswered pings would have led to a close by then.
  testing::pumpEvents(timing.silenceLimit * 2);
  EXPECT_FALSE(fakeWasSent([](const json& r) { return r.value("@type", "") == "close"; }));
}

// The manager runs on the fake library, which does open; only the client's own worker gets the bad
// path, and its failure has to reach the caller of start() as an exception.
TEST_F(FakeClientTest, WorkerThatCannotOpenTheLibraryFailsTheStart) {
  EXPECT_THROW(
      await(TdlibClient::start(manager.get(), QStringLiteral("/nonexistent/libtdjson.so"))),
      TdlibCoreException);
}

// --- against the real library, offline ---

class RealClientTest : public ClientTest {
 protected:
  void SetUp() override {
    testing::quietRealTdlib();
    startManager(testing::realTdjsonPath());
  }
  void TearDown() override {
    // The clients are closed while the manager still exists, since close() waits for TDLib's
    // report, which comes through the pipeline. Only then does the base class drop the manager.
    for (const auto& client : clients) await(client->close(), 15s);
    clients.clear();
    ClientTest::TearDown();
  }
  TdlibClient* startClient() {
    clients.push_back(await(TdlibClient::start(manager.get(), testing::realTdjsonPath())));
    return clients.back().get();
  }
  std::vector<std::unique_ptr<TdlibClient>> clients;
};

TEST_F(RealClientTest, TwoClientsEachGetTheirOwnAnswers) {
  auto* a = startClient();
  auto* b = startClient();
  ASSERT_NE(a->clientId(), b->clientId());
  auto call = [](const char* x) { return json{{"@type", "testCallString"}, {"x", x}}; };
  // Both batches are under way before either is awaited, so answers for the two clients can mix in
  // the one pipeline. Each has to come back with its own text and client id.
  auto answersA = invokeAll(a, {call("a1"), call("a2"), call("a3")});
  auto answersB = invokeAll(b, {call("b1"), call("b2")});
  const auto gotA = await(std::move(answersA));
  const auto gotB = await(std::move(answersB));
  const std::vector<std::string> expectA{"a1", "a2", "a3"}, expectB{"b1", "b2"};
  for (std::size_t i = 0; i < expectA.size(); ++i) {
    ASSERT_TRUE(gotA[i]);
    EXPECT_EQ((*gotA[i])["value"], expectA[i]);
    EXPECT_EQ((*gotA[i])["@client_id"], a->clientId());
  }
  for (std::size_t i = 0; i < expectB.size(); ++i) {
    ASSERT_TRUE(gotB[i]);
    EXPECT_EQ((*gotB[i])["value"], expectB[i]);
    EXPECT_EQ((*gotB[i])["@client_id"], b->clientId());
  }
}

TEST_F(RealClientTest, CloseEndsWithTdlibsClosedState) {
  auto* client = startClient();
  // An answered call shows that the client is running before the watch is set, so the states
  // recorded afterwards are those that closing brings about.
  ASSERT_TRUE(await(client->invoke({{"@type", "testCallString"}, {"x", "alive"}})));
  std::vector<std::string> states;
  auto watch = manager->filter(client->clientId(), [&](const TdObject& shared) {
    const json& object = *shared;
    if (object.contains("authorization_state"))
      states.push_back(object["authorization_state"].value("@type", ""));
  });
  await(client->close(), 15s);
  EXPECT_EQ(states,
            (std::vector<std::string>{"authorizationStateClosing", "authorizationStateClosed"}));
}

TEST_F(RealClientTest, RequestWithoutAnswerInTimeYieldsNothingAndItsLateAnswerIsDropped) {
  auto* client = startClient();
  std::vector<json> updates, everything;
  auto u = client->updates().listen([&](const TdObject& update) { updates.push_back(*update); });
  auto e =
      manager->filter(client->clientId(), [&](const TdObject& o) { everything.push_back(*o); });

  QElapsedTimer clock;
  clock.start();
  // setAlarm answers after the given number of seconds, so 3600 is certain to outlast the 300 ms
  // allowed here.
  EXPECT_FALSE(await(client->invoke({{"@type", "setAlarm"}, {"seconds", 3600}}, 300ms)));
  EXPECT_GE(clock.elapsed(), 300);

  // The alarm takes 200 ms and the request gives up after 20, so the answer does arrive, but with
  // no request left to take it.
  EXPECT_FALSE(await(client->invoke({{"@type", "setAlarm"}, {"seconds", 0.2}}, 20ms)));
  // TDLib answers later; the answer goes nowhere, least of all to the updates.
  waitUntil([&] {
    // The manager's filter sees the client's objects unsorted, so it tells when the late answer
    // has come in. Without this proof, its absence from the updates could just mean that it had
    // not arrived yet.
    return std::any_of(everything.begin(), everything.end(),
                       [](const json& o) { return o.contains("@extra"); });
  });
  testing::pumpEvents(20ms);
  EXPECT_TRUE(std::none_of(updates.begin(), updates.end(),
                           [](const json& o) { return o.contains("@extra"); }));
}

TEST_F(RealClientTest, SilentGuiSideAfterTheReadyMarkerMakesTdlibCloseTheClient) {
  auto* client = startClient();
  ASSERT_TRUE(await(client->invoke({{"@type", "testCallString"}, {"x", "alive"}})));

  // Watch the pipeline from a mailbox, since the GUI thread is about to go silent.
  core::Mailbox<SubscriberMessage> watched;
  // Subscribes to the pipeline directly instead of through a manager, whose listeners need the GUI
  // thread's event loop. That loop does not run while the test blocks.
  core::Port<SubscriberMessage> watcher([&](SubscriberMessage m) { watched.push(std::move(m)); });
  auto pipeline =
      core::NamedPortRegistry::global().lookupPortByName<RegistrantMessage>(kRegistrantPortName);
  ASSERT_TRUE(pipeline);
  auto answer =
      TdlibReceiveManagerWorker::sendMessage(*pipeline, {SubscribeRequest{watcher.sendPort()}});
  ASSERT_TRUE(answer && std::holds_alternative<SubscribeAnswer>(*answer));

  // From here the GUI thread answers no pings, so the worker has to count the silence and close
  // the client without being asked.
  client->providersReady();
  QElapsedTimer clock;
  clock.start();
  bool closed = false;
  testing::blockUntil(
      [&] {
        // Takes whatever has arrived so far without waiting. Once the closed state has been seen,
        // closed stays true, whatever messages follow it.
        while (auto m = watched.pop(0ms)) {
          closed = closed || (m->obj->value("@client_id", 0) == client->clientId() &&
                              m->obj->value("/authorization_state/@type"_json_pointer, "") ==
                                  "authorizationStateClosed");
        }
        return closed;
      },
      15s);
  EXPECT_TRUE(closed);
  // The client was started without a timing of its own, so this lower bound belongs to the default
  // heartbeat and has to be adjusted if that changes.
  EXPECT_GE(clock.elapsed(), 4500);
  // This subscriber has no manager to sign it off. Without the message the pipeline would still
  // count it as present and outlive the manager, and TearDown would wait for it in vain.
  std::get<SubscribeAnswer>(*answer).exitListenerPort.send({});
}

}  // namespace
}  // namespace lumra::telegram
