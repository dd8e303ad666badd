/*
 * Answers requests made through its toolbox from a table of responders, and sends updates
 * separately through an event stream. Each request is recorded and its answer worked out at once,
 * then returned or, for a held type, parked until the release. The request function shares
 * ownership of the state, so it can still answer after the account object is gone.
 */
#include "testing/in_memory_account/in_memory_account.h"

#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

namespace lumra::testing {

namespace {
QCoro::Task<std::optional<nlohmann::json>> reply(std::optional<nlohmann::json> answer) {
  co_return answer;
}

QCoro::Task<std::optional<nlohmann::json>> replyLater(
    core::Completer<std::optional<nlohmann::json>> answer) {
  co_return co_await answer.wait();
}
}  // namespace

InMemoryAccount::InMemoryAccount() : _state(std::make_shared<State>()) {}

void InMemoryAccount::answer(const std::string& type, nlohmann::json answer) {
  answerWith(type, [answer = std::move(answer)](const nlohmann::json&) { return answer; });
}

void InMemoryAccount::answerWith(
    const std::string& type,
    std::function<std::optional<nlohmann::json>(const nlohmann::json&)> responder) {
  _state->answers[type] = std::move(responder);
}

void InMemoryAccount::deliverAll(const std::vector<nlohmann::json>& updates) {
  if (updates.empty()) return;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  QObject::connect(&deadline, &QTimer::timeout, &loop, [&loop] { loop.exit(1); });
  // Listeners are called in the order they subscribed: this one hears each update last.
  int seen = 0;
  auto sub = _updates.listen([&](const telegram::TdObject&) {
    if (++seen == int(updates.size())) loop.exit(0);
  });
  // Queued before the loop runs, which works because delivery waits for the loop's turns: an exit
  // asked for before `exec` would be lost.
  for (const auto& update : updates) deliver(update);
  deadline.start(kDeliveryDeadline);
  if (loop.exec() != 0) throw std::runtime_error("updates not delivered in time");
}

void InMemoryAccount::releaseNewestFirst() {
  _state->held.clear();
  // Completing an answer may set off new requests. Clearing the held types first lets those be
  // answered directly, and taking the list out first keeps it from changing under the loop.
  auto waiting = std::exchange(_state->waiting, {});
  for (auto it = waiting.rbegin(); it != waiting.rend(); ++it) it->first.complete(it->second);
}

telegram::TdlibToolbox InMemoryAccount::toolbox() {
  return telegram::TdlibToolbox(
      _updates, kClientId, [state = _state](nlohmann::json function, std::chrono::milliseconds) {
        const std::string type = function.value("@type", "");
        state->sent.push_back(function);
        auto found = state->answers.find(type);
        // The responder runs when the request is sent, so a held request keeps the answer of that
        // moment even if `answer` changes it before the release.
        auto answer = found == state->answers.end() ? std::nullopt : found->second(function);
        if (!state->held.contains(type)) return reply(std::move(answer));
        core::Completer<std::optional<nlohmann::json>> later;
        state->waiting.emplace_back(later, std::move(answer));
        return replyLater(later);
      });
}

}  // namespace lumra::testing
