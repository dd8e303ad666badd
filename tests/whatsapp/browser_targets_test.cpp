/*
 * A small local WebSocket server plays the browser, so tab closings and refusals happen at an
 * exact command. The client under test connects to it, lists tabs, attaches to one and runs
 * scripts, while each test's function chooses the reply to every command. The tests check which
 * error type and text a caller gets when a tab goes away, and which commands are sent and in what
 * order. The server must be listening before its address is read, which its constructor sees to.
 */
#include <gtest/gtest.h>

#include <QWebSocket>
#include <QWebSocketServer>
#include <functional>

#include "support/test_support.h"
#include "whatsapp/client/cdp/browser.h"
#include "whatsapp/client/cdp/cdp_errors.h"

namespace lumra::whatsapp::cdp {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::await;

// A DevTools endpoint on 127.0.0.1 whose every answer the test chooses: the real browser
// cannot be made to close a tab exactly while we attach to it.
class ScriptedDevTools {
 public:
  // What the browser sends back for a command: its answer ({"result": ...} or {"error": ...}),
  // or an event ({"method": ..., "params": ...}) in place of any answer.
  using Answer = std::function<json(const std::string& method, const json& params,
                                    const std::string& sessionId)>;

  explicit ScriptedDevTools(Answer answer) : _answer(std::move(answer)) {
    // Port 0 lets the system pick a free port, so tests running side by side do not collide.
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QWebSocketServer::newConnection, [this] {
      while (QWebSocket* socket = _server.nextPendingConnection()) {
        // The server does not own the sockets it hands out. Making it their parent ties their
        // lifetime to it.
        socket->setParent(&_server);
        QObject::connect(socket, &QWebSocket::textMessageReceived,
                         [this, socket](const QString& text) { reply(socket, text); });
      }
    });
  }

  QString address() const {
    return QStringLiteral("ws://127.0.0.1:%1/devtools/browser/scripted").arg(_server.serverPort());
  }

 private:
  void reply(QWebSocket* socket, const QString& text) {
    const auto command = json::parse(text.toStdString());
    const auto sessionId = command.value("sessionId", "");
    auto message =
        _answer(command.at("method"), command.value("params", json::object()), sessionId);
    // An event is sent as it is, without an id, so the command that caused it stays unanswered and
    // the client has to end the wait by itself. An answer needs the command's id to be matched,
    // and the session id when the command came through a session.
    if (!message.contains("method")) {
      message["id"] = command.at("id");
      if (!sessionId.empty()) message["sessionId"] = sessionId;
    }
    socket->sendTextMessage(QString::fromStdString(message.dump()));
  }

  QWebSocketServer _server{"scripted DevTools", QWebSocketServer::NonSecureMode};
  Answer _answer;
};

json target(const std::string& id, const std::string& type) {
  return {{"targetId", id}, {"type", type}, {"url", "http://127.0.0.1/" + id}};
}

// Every refusal has the same code, so the cases differ only by their message.
json refusal(const std::string& message) {
  return {{"error", {{"code", -32602}, {"message", message}}}};
}

// Four targets, but the service worker is not a page. The client should therefore list A, B and C,
// which puts B at index 1 and C last.
json listing() {
  return {{"result",
           {{"targetInfos",
             {target("A", "page"), target("W", "service_worker"), target("B", "page"),
              target("C", "page")}}}}};
}

// A tab can vanish before the attach, or after it while the session is being set up, and the
// latter shows either as a refusal or as a detach event. All three must give the same error, while
// a plain refusal keeps the command's name and the browser's message.
TEST(BrowserTargetsTest, ATabClosingWhileWeAttachSaysSoAndOtherRefusalsStillFail) {
  const json detached{{"method", "Target.detachedFromTarget"},
                      {"params", {{"sessionId", "session-B"}, {"targetId", "B"}}}};
  struct Case {
    const char* method;  // the command to tab "B" that the browser does not carry out
    json answer;
    bool closedMeanwhile;
    const char* expectedError;
  };
  const std::vector<Case> cases = {
      {"Target.attachToTarget", refusal("No target with given id found"), true,
       "The tab closed before it was attached: http://127.0.0.1/B"},
      {"Page.enable", refusal("Session with given id not found."), true,
       "The tab closed before it was attached: http://127.0.0.1/B"},
      {"Page.enable", detached, true, "The tab closed before it was attached: http://127.0.0.1/B"},
      {"Target.attachToTarget", refusal("Not allowed"), false,
       "Target.attachToTarget: Not allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    ScriptedDevTools devTools([&](const std::string& method, const json& params,
                                  const std::string& sessionId) -> json {
      if (method == "Target.getTargets") return listing();
      // The attach command names B by target id, as no session exists yet. Later commands carry
      // only the session, so both have to be checked.
      const bool toB = sessionId == "session-B" || params.value("targetId", "") == "B";
      if (toB && method == c.method) return c.answer;
      if (method == "Target.attachToTarget") {
        return {{"result", {{"sessionId", "session-" + params.at("targetId").get<std::string>()}}}};
      }
      return {{"result", json::object()}};
    });
    auto browser = await(Browser::connect(devTools.address()));
    const auto targets = await(browser->pageTargets());
    ASSERT_EQ(targets.size(), 3u);
    // Tab A attaches over the same connection, which shows that the trouble is limited to B.
    EXPECT_EQ(await(browser->attach(targets[0]))->url(), "http://127.0.0.1/A");
    try {
      await(browser->attach(targets[1]));
      ADD_FAILURE() << "attached all the same";
    } catch (const TargetClosedError& error) {
      EXPECT_TRUE(c.closedMeanwhile);
      EXPECT_STREQ(error.what(), c.expectedError);
    } catch (const DevToolsError& error) {
      EXPECT_FALSE(c.closedMeanwhile);
      EXPECT_STREQ(error.what(), c.expectedError);
    }
  }
}

// Only a script that was never sent may safely be run again elsewhere.
TEST(BrowserTargetsTest, AnEvaluationSaysWhenTheTabClosedBeforeTheScriptWasSent) {
  const json detached{{"method", "Target.detachedFromTarget"},
                      {"params", {{"sessionId", "session-A"}, {"targetId", "A"}}}};
  struct Case {
    const char* method;  // the command the browser does not carry out
    json answer;
    bool notRun;
    const char* expectedError;
  };
  // The evaluation first sends `Runtime.evaluate` and then passes the script in
  // `Runtime.callFunctionOn`. Losing the tab at the first step means the script did not run; at
  // the second it may have run, so the error must not claim otherwise. A refusal is an ordinary
  // error even at the first step.
  const std::vector<Case> cases = {
      {"Runtime.evaluate", detached, true, "The tab closed before answering Runtime.evaluate"},
      {"Runtime.callFunctionOn", detached, false,
       "The tab closed before answering Runtime.callFunctionOn"},
      {"Runtime.evaluate", refusal("Not allowed"), false, "Runtime.evaluate: Not allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + c.answer.dump());
    bool scriptSent = false;
    ScriptedDevTools devTools(
        [&](const std::string& method, const json&, const std::string&) -> json {
          // Returns before the flag is set, so `scriptSent` says nothing when the failing command
          // is the script call itself. That is why it is checked only for the cases that expect no
          // run.
          if (method == c.method) return c.answer;
          if (method == "Runtime.callFunctionOn") scriptSent = true;
          if (method == "Target.attachToTarget") return {{"result", {{"sessionId", "session-A"}}}};
          // One reply fits all the remaining commands: the object id is there for the evaluation's
          // first step.
          return {{"result", {{"result", {{"objectId", "global"}}}}}};
        });
    auto browser = await(Browser::connect(devTools.address()));
    auto page = await(browser->attach({"A", "http://127.0.0.1/A", false}));
    try {
      await(page->evaluate("() => 1"));
      ADD_FAILURE() << "answered all the same";
    } catch (const DevToolsError& error) {
      // The cast tells the special error from the general one, since both are caught here.
      EXPECT_EQ(dynamic_cast<const ScriptNotRunError*>(&error) != nullptr, c.notRun);
      EXPECT_STREQ(error.what(), c.expectedError);
    }
    if (c.notRun) {
      EXPECT_FALSE(scriptSent);
    }
  }
}

TEST(BrowserTargetsTest, ListingOpensNoSessionAndADroppedPageEndsItsOwn) {
  std::vector<std::string> commands;
  ScriptedDevTools devTools([&](const std::string& method, const json& params,
                                const std::string& sessionId) -> json {
    // Commands sent through a session are recorded with it, as in "Page.enable@session-C", so the
    // list also shows where each command went.
    commands.push_back(sessionId.empty() ? method : method + "@" + sessionId);
    if (method == "Target.getTargets") return listing();
    if (method == "Target.attachToTarget") {
      return {{"result", {{"sessionId", "session-" + params.at("targetId").get<std::string>()}}}};
    }
    if (method == "Target.detachFromTarget") {
      // The detach goes out on the browser connection and names the session in its parameters, so
      // it is recorded without a suffix.
      EXPECT_EQ(params.value("sessionId", ""), "session-C");
    }
    return {{"result", json::object()}};
  });
  auto browser = await(Browser::connect(devTools.address()));
  for (int i = 0; i < 3; ++i) await(browser->pageTargets());
  // This is the fourth listing, after the three in the loop. The last page is C.
  auto page = await(browser->attach(await(browser->pageTargets()).back()));
  page.reset();
  // Dropping the page gives nothing to await, so the test polls until the detach has reached the
  // server.
  testing::waitUntil([&] { return commands.back() == "Target.detachFromTarget"; });
  // The full sequence is compared: four listings without one attach between them, then a single
  // session opened, set up and ended.
  EXPECT_EQ(commands,
            (std::vector<std::string>{"Target.setDiscoverTargets", "Target.getTargets",
                                      "Target.getTargets", "Target.getTargets", "Target.getTargets",
                                      "Target.attachToTarget", "Page.enable@session-C",
                                      "Runtime.enable@session-C", "Target.detachFromTarget"}));
}

}  // namespace
}  // namespace lumra::whatsapp::cdp
