/*
 * Drives one browser tab over a DevTools session. Commands for the tab go out through call(), and
 * events come back through handleEvent(), which keeps the address current, completes load waits
 * and runs the functions exposed to the page. markClosed() is the common end for a lost
 * connection, a detached session, a destroyed target and the destructor: it fails the pending load
 * waits, and from then on call() throws.
 */
#include "whatsapp/client/cdp/page.h"

#include <QCoroTimer>
#include <QTimer>

#include "core/fire_and_forget.h"
#include "core/wait_with_deadline.h"
#include "whatsapp/client/cdp/cdp_errors.h"
#include "whatsapp/whatsapp_logging.h"

namespace lumra::whatsapp::cdp {

using nlohmann::json;

namespace {

// Page-side half of an exposed function: each call becomes a promise that waits for our answer
// under its own number. Installed in the current document and before every later one.
constexpr auto kExposeScript = R"js((name, binding) => {
  const send = globalThis[binding];
  const waiting = new Map();
  let lastId = 0;
  globalThis[name] = (...args) => new Promise((resolve, reject) => {
    const id = ++lastId;
    waiting.set(id, { resolve, reject });
    send(JSON.stringify({ id, args }));
  });
  Object.defineProperty(globalThis, binding + ':settle', {
    configurable: true,
    value: (id, ok, value) => {
      const call = waiting.get(id);
      waiting.delete(id);
      if (call) ok ? call.resolve(value) : call.reject(new Error(value));
    },
  });
})js";

// The settler's name and the answer travel as arguments, so this text stays the same for every
// exposed function.
constexpr auto kSettleFunction = "(settle, id, ok, value) => globalThis[settle](id, ok, value)";
constexpr auto kBindingPrefix = "__lumra_exposed_";

// The page's thrown value as its own text ("Error: boom"), else the protocol's summary.
QString describeException(const json& details) {
  const auto exception = details.value("exception", json::object());
  if (auto description = exception.find("description"); description != exception.end()) {
    // Only the first line is kept: "Error: boom" followed by stack lines gives "Error: boom".
    return QString::fromStdString(description->get<std::string>()).section('\n', 0, 0);
  }
  if (auto value = exception.find("value"); value != exception.end()) {
    // A string is shown without quotes; any other value is shown as JSON, so 42 gives "42".
    return QString::fromStdString(value->is_string() ? value->get<std::string>() : value->dump());
  }
  return QString::fromStdString(details.value("text", "Script failed"));
}

// Unwraps the reply to a script call: a reported exception becomes a PageError, anything else
// yields the inner value. A script that returns undefined leaves no value field, which is why a
// missing one reads as null.
json valueOf(const json& result) {
  if (auto exception = result.find("exceptionDetails"); exception != result.end()) {
    throw PageError(describeException(*exception).toStdString());
  }
  return result.value("result", json::object()).value("value", json(nullptr));
}

// Follows JavaScript for plain data: false, 0, "" and null are falsy, while arrays and objects are
// truthy even when empty.
bool isTruthy(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() != 0;
  if (value.is_string()) return !value.get<std::string>().empty();
  return !value.is_null();
}

}  // namespace

QCoro::Task<std::shared_ptr<Page>> Page::attach(Connection* connection, QString targetId,
                                                QString url) {
  // With "flatten" the session shares this WebSocket and its messages carry a session id, which
  // handleEvent() sorts by.
  const json target{{"targetId", targetId.toStdString()}, {"flatten", true}};
  auto attached = co_await connection->send("Target.attachToTarget", target);
  const auto sessionId = QString::fromStdString(attached.value("sessionId", ""));
  // Built before the two domains are enabled, so the page is already listening when their first
  // events arrive. Should either command fail, dropping this pointer detaches the session again.
  std::shared_ptr<Page> page(new Page(connection, std::move(targetId), sessionId, std::move(url)));
  co_await page->call("Page.enable", json::object());
  co_await page->call("Runtime.enable", json::object());
  co_return page;
}

Page::Page(Connection* connection, QString targetId, QString sessionId, QString url)
    : _connection(connection),
      _targetId(std::move(targetId)),
      _sessionId(std::move(sessionId)),
      _url(std::move(url)) {
  // Both listeners capture `this` and must not outlive the page; markClosed() cancels them, at the
  // latest from the destructor.
  _events = connection->onEvent([this](const ProtocolEvent& event) { handleEvent(event); });
  _connectionClosed = connection->onClosed([this] { markClosed(); });
}

Page::~Page() {
  // The tab stays open; only our session on it ends.
  if (!_closed && _connection) {
    // Detaching is addressed to the browser, hence the empty last argument; the session to end is
    // named in the parameters. It is posted because a destructor cannot await an answer.
    _connection->post("Target.detachFromTarget", {{"sessionId", _sessionId.toStdString()}}, {});
  }
  // Whoever still waits for a load is told the page is gone.
  markClosed();
}

// A plain function, not a coroutine: it hands on the task of send(), which takes its arguments by
// value, so `method` need only live as long as this call. The closed check throws before any task
// exists.
QCoro::Task<json> Page::call(const QString& method, json params,
                             std::chrono::milliseconds timeout) {
  if (_closed || !_connection) {
    throw DevToolsError(("The page is closed (" + method + ")").toStdString());
  }
  return _connection->send(method, std::move(params), _sessionId, timeout);
}

QCoro::Task<> Page::setUserAgent(QString userAgent) {
  const json params{{"userAgent", userAgent.toStdString()}};
  co_await call("Network.setUserAgentOverride", params);
}

// The listed completer and the returned one stand for the same wait. The next load event completes
// all listed waiters and empties the list, so each one serves a single load.
core::Completer<> Page::nextLoad() {
  core::Completer<> loaded;
  _loadWaiters.push_back(loaded);
  return loaded;
}

QCoro::Task<> Page::goTo(QString url, QString referrer, std::chrono::milliseconds timeout) {
  // Taken before the command goes out, because the load event may come while the reply is still
  // awaited; a waiter added later would miss it.
  auto loaded = nextLoad();
  json params{{"url", url.toStdString()}};
  if (!referrer.isEmpty()) params["referrer"] = referrer.toStdString();
  auto navigated = co_await call("Page.navigate", std::move(params), timeout);
  // The command gets an ordinary reply even when the navigation fails; only this field tells the
  // two apart.
  if (auto error = navigated.value("errorText", ""); !error.empty()) {
    throw DevToolsError(QString::fromStdString(error + " at ").append(url).toStdString());
  }
  if (!navigated.contains("loaderId")) co_return;  // same document: there is no new load
  // The load has a full `timeout` of its own after the reply, so with 60 s the two waits together
  // can approach 120 s.
  co_await core::waitWithDeadline(
      loaded, timeout,
      timeoutError(QStringLiteral("Navigation to %1 did not load within %2 ms")
                       .arg(url)
                       .arg(timeout.count())));
}

// A load that finished before this call does not count, so start waiting before triggering the
// navigation.
QCoro::Task<> Page::waitForNavigation(std::chrono::milliseconds timeout) {
  co_await core::waitWithDeadline(
      nextLoad(), timeout,
      timeoutError(
          QStringLiteral("No navigation finished loading within %1 ms").arg(timeout.count())));
}

// Takes two round trips, each with its own `timeout`: the first fetches a handle to the page's
// global object, the second calls the function on it.
QCoro::Task<json> Page::evaluate(QString function, json args, std::chrono::milliseconds timeout,
                                 StartGate mayStart) {
  // The arguments travel as protocol values, never spliced into script text; so the function is
  // called on the page's global object rather than evaluated as one expression.
  const auto group = "lumra-evaluate-" + std::to_string(++_lastObjectGroup);
  // The number makes the group unique within this page, so releasing it leaves the objects of an
  // overlapping evaluate() alone.
  const json globalParams{{"expression", "globalThis"}, {"objectGroup", group}};
  json global;
  try {
    global = co_await call("Runtime.evaluate", globalParams, timeout);
  } catch (const DevToolsError& error) {
    // Only the global object was asked for: a tab gone by now never saw the script.
    if (_closed) throw ScriptNotRunError(error.what());
    throw;
  }
  const auto objectId = global.value("result", json::object()).value("objectId", "");
  json callArguments = json::array();
  for (const auto& arg : args) {
    // Leaving out the value field is how the protocol passes undefined: [5, null] becomes
    // [{"value": 5}, {}].
    callArguments.push_back(arg.is_null() ? json::object() : json{{"value", arg}});
  }
  // "awaitPromise" delays the reply until a returned promise settles, "returnByValue" asks for
  // JSON instead of an object handle, and "userGesture" has the browser treat the call as started
  // by the user.
  const json callParams{{"functionDeclaration", function.toStdString()},
                        {"objectId", objectId},
                        {"arguments", std::move(callArguments)},
                        {"awaitPromise", true},
                        {"returnByValue", true},
                        {"userGesture", true}};
  // Asked after the first round trip and with no await before the send, so the answer is still
  // current when the script leaves.
  if (mayStart && !mayStart()) {
    releaseObjectGroup(group);
    throw ScriptCalledOffError("The script was called off before it was sent");
  }
  json result;
  try {
    result = co_await call("Runtime.callFunctionOn", callParams, timeout);
  } catch (const DevToolsError&) {
    // The handle was already created by the first round trip, so a failed call has to release it
    // too.
    releaseObjectGroup(group);
    throw;
  }
  releaseObjectGroup(group);
  co_return valueOf(result);
}

void Page::releaseObjectGroup(const std::string& group) {
  // The page keeps every object handed out until its group is released.
  if (!_closed && _connection) {
    _connection->post("Runtime.releaseObjectGroup", {{"objectGroup", group}}, _sessionId);
  }
}

// Takes finished source text, unlike evaluate(); anything built into it must be escaped
// beforehand, as exposeFunction() does with its names.
QCoro::Task<json> Page::evaluateExpression(QString expression, std::chrono::milliseconds timeout) {
  const json params{
      {"expression", expression.toStdString()}, {"awaitPromise", true}, {"returnByValue", true}};
  auto result = co_await call("Runtime.evaluate", params, timeout);
  co_return valueOf(result);
}

QCoro::Task<> Page::waitForFunction(QString expression, std::chrono::milliseconds timeout) {
  // One deadline covers the whole loop, so time spent evaluating counts as much as the pauses.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  auto remaining = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                 std::chrono::steady_clock::now());
  };
  while (true) {
    try {
      // The time left may already be zero or negative here, so each poll gets at least 1 ms.
      if (isTruthy(co_await evaluateExpression(expression, std::max(remaining(), 1ms)))) co_return;
    } catch (const PageError&) {
      // An error thrown by the expression itself ends the wait at once instead of being polled
      // again.
      throw;
    } catch (const DevToolsError&) {
      // A document being replaced has no context to evaluate in; the next poll finds the new one.
      if (_closed) throw;
    }
    // Checked after the poll, so the expression is tried once even with a zero time-out.
    if (remaining() <= 0ms) {
      throw TimeoutError(QStringLiteral("Waiting for \"%1\" failed: %2 ms exceeded")
                             .arg(expression)
                             .arg(timeout.count())
                             .toStdString());
    }
    QTimer pause;
    pause.setSingleShot(true);
    // With 30 ms left the pause is 30 ms rather than 100, which puts the last poll at about the
    // deadline.
    pause.start(std::min(kPollInterval, remaining()));
    co_await pause;
  }
}

QCoro::Task<> Page::exposeFunction(QString name, ExposedFunction function) {
  const auto binding = kBindingPrefix + name;
  // Stored before the page learns of the function, because a call can arrive as soon as the script
  // has run.
  _exposed[binding] = std::move(function);
  // Dumping the names as JSON gives quoted, escaped JavaScript literals: for "ping" the script is
  // called with ("ping", "__lumra_exposed_ping").
  const auto source = "(" + std::string(kExposeScript) + ")(" + json(name.toStdString()).dump() +
                      ", " + json(binding.toStdString()).dump() + ");";
  const json bindingParams{{"name", binding.toStdString()}};
  const json scriptParams{{"source", source}};
  // The binding has to exist first, since the script reads it from globalThis once, when it
  // starts.
  co_await call("Runtime.addBinding", bindingParams);
  // This covers later documents only; the current one gets the script from the evaluation that
  // follows.
  co_await call("Page.addScriptToEvaluateOnNewDocument", scriptParams);
  co_await evaluateExpression(QString::fromStdString(source), Connection::kCommandTimeout);
}

core::Subscription Page::onFrameNavigated(std::function<void(const QString& url)> listener) {
  return _frameNavigated.listen(std::move(listener));
}

QCoro::Task<> Page::close() {
  if (_closed || !_connection) co_return;
  const json target{{"targetId", _targetId.toStdString()}};
  // A local copy, so the wait after the command uses no member of this page.
  auto gone = _gone;
  co_await _connection->send("Target.closeTarget", target);
  // The browser answers before the tab is gone; its session ends when it is.
  co_await core::waitWithDeadline(
      gone, kWaitTimeout,
      timeoutError(QStringLiteral("The tab did not close within %1 ms").arg(kWaitTimeout.count())));
}

void Page::markClosed() {
  // Several paths lead here and can follow one another; only the first does the work.
  if (std::exchange(_closed, true)) return;
  _events.cancel();
  _connectionClosed.cancel();
  _gone.complete();
  // The member list is emptied before the waiters are told, so one that resumes and asks for
  // another load does not change the vector being walked.
  for (auto& waiter : std::exchange(_loadWaiters, {})) {
    waiter.fail(std::make_exception_ptr(DevToolsError("The page was closed")));
  }
}

void Page::handleEvent(const ProtocolEvent& event) {
  const auto& params = event.params;
  // Events without a session concern the whole browser and may be about another tab, so the ids
  // are compared before this page is marked closed.
  if (event.sessionId.isEmpty()) {
    const bool ours = (event.method == "Target.detachedFromTarget" &&
                       QString::fromStdString(params.value("sessionId", "")) == _sessionId) ||
                      (event.method == "Target.targetDestroyed" &&
                       QString::fromStdString(params.value("targetId", "")) == _targetId);
    if (ours) markClosed();
    return;
  }
  if (event.sessionId != _sessionId) return;

  if (event.method == "Page.frameNavigated") {
    const auto frame = params.value("frame", json::object());
    const auto url = QString::fromStdString(frame.value("url", ""));
    // Only the main frame lacks a parent. A subframe's navigation is announced to listeners but
    // must not replace the page's own address.
    if (!frame.contains("parentId")) {
      _mainFrameId = QString::fromStdString(frame.value("id", ""));
      _url = url;
    }
    // Runs after `_url` is updated, so for the main frame a listener that asks url() gets the new
    // address.
    core::ListenerList<QString>::callEach(_frameNavigated.snapshot(), url);
  } else if (event.method == "Page.navigatedWithinDocument") {
    const auto url = QString::fromStdString(params.value("url", ""));
    // The event names its frame by id alone, so it is compared with the id kept from the last full
    // navigation. Until one has been seen, no real id matches and the address stays as it was
    // given to attach().
    if (QString::fromStdString(params.value("frameId", "")) == _mainFrameId) _url = url;
    core::ListenerList<QString>::callEach(_frameNavigated.snapshot(), url);
  } else if (event.method == "Page.loadEventFired") {
    for (auto& waiter : std::exchange(_loadWaiters, {})) waiter.complete();
  } else if (event.method == "Runtime.bindingCalled") {
    const auto binding = QString::fromStdString(params.value("name", ""));
    if (_exposed.contains(binding)) {
      // Runs as a separate task, because this handler cannot await the function. The context id
      // goes along so that the answer reaches the document that made the call.
      core::fireAndForget(answerExposedCall(binding, params.value("payload", ""),
                                            params.value("executionContextId", 0)),
                          "answering the page's call of " + binding.toStdString());
    }
  } else if (event.method == "Inspector.detached") {
    markClosed();
  }
}

QCoro::Task<> Page::answerExposedCall(QString binding, std::string payload, int contextId) {
  // Without exceptions, bad text parses to a discarded value, which the is_object() test rejects
  // like any other wrong shape.
  const auto call = json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (!call.is_object() || !call.contains("id")) {
    qCWarning(lcDevTools) << "malformed call of" << binding;
    co_return;
  }
  // The page may be destroyed while the function runs. The guarded pointer reveals that
  // afterwards, and the copied function keeps its captures alive without the map.
  QPointer<Page> self(this);
  auto function = _exposed.at(binding);
  json value;
  bool ok = true;
  try {
    value = co_await function(call.value("args", json::array()));
  } catch (const std::exception& error) {
    // A failure is an answer too: its text rejects the page's promise, which would otherwise wait
    // on.
    ok = false;
    value = error.what();
  }
  if (!self || self->_closed) co_return;
  // If call 7 of "ping" returned "pong", the arguments are "__lumra_exposed_ping:settle", 7, true
  // and "pong".
  json arguments = json::array();
  for (const auto& argument :
       {json(binding.toStdString() + ":settle"), call["id"], json(ok), value}) {
    arguments.push_back({{"value", argument}});
  }
  const json settle{{"functionDeclaration", kSettleFunction},
                    {"executionContextId", contextId},
                    {"arguments", std::move(arguments)}};
  try {
    co_await self->call("Runtime.callFunctionOn", settle);
  } catch (const DevToolsError& error) {
    // The calling document is gone; nobody waits for this answer any more.
    qCDebug(lcDevTools) << "answer to" << binding << "not delivered:" << error.what();
  }
}

}  // namespace lumra::whatsapp::cdp
