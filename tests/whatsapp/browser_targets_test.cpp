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
    _server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&_server, &QWebSocketServer::newConnection, [this] {
      while (QWebSocket* socket = _server.nextPendingConnection()) {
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

json refusal(const std::string& message) {
  return {{"error", {{"code", -32602}, {"message", message}}}};
}

TEST(BrowserTargetsTest, ATabClosingWhileWeAttachIsNotListedAndOtherRefusalsStillFail) {
  const json detached{{"method", "Target.detachedFromTarget"},
                      {"params", {{"sessionId", "session-B"}, {"targetId", "B"}}}};
  struct Case {
    const char* method;  // the command to tab "B" that the browser does not carry out
    json answer;
    const char* expectedError;  // none: "B" is left out
  };
  const std::vector<Case> cases = {
      {"Target.attachToTarget", refusal("No target with given id found"), nullptr},
      {"Page.enable", refusal("Session with given id not found."), nullptr},
      {"Page.enable", detached, nullptr},
      {"Target.attachToTarget", refusal("Not allowed"), "Target.attachToTarget: Not allowed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.dump());
    ScriptedDevTools devTools([&](const std::string& method, const json& params,
                                  const std::string& sessionId) -> json {
      if (method == "Target.getTargets") {
        return {{"result",
                 {{"targetInfos",
                   {target("A", "page"), target("W", "service_worker"), target("B", "page"),
                    target("C", "page")}}}}};
      }
      const bool toB = sessionId == "session-B" || params.value("targetId", "") == "B";
      if (toB && method == c.method) return c.answer;
      if (method == "Target.attachToTarget") {
        return {{"result", {{"sessionId", "session-" + params.at("targetId").get<std::string>()}}}};
      }
      return {{"result", json::object()}};
    });
    auto browser = await(Browser::connect(devTools.address()));
    if (!c.expectedError) {
      std::vector<QString> urls;
      for (const auto& page : await(browser->pages())) urls.push_back(page->url());
      EXPECT_EQ(urls, (std::vector<QString>{"http://127.0.0.1/A", "http://127.0.0.1/C"}));
      continue;
    }
    try {
      await(browser->pages());
      ADD_FAILURE() << "listed all the same";
    } catch (const DevToolsError& error) {
      EXPECT_STREQ(error.what(), c.expectedError);
    }
  }
}

}  // namespace
}  // namespace lumra::whatsapp::cdp
