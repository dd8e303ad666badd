#pragma once

#include <QCoroTask>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <unordered_map>
#include <utility>

#include "core/completer.h"

namespace lumra::core {

// Requests waiting for their answers, by key. Each call carries a label (what it asked, for
// messages and for choosing calls) and its own time-out. What a call yields when its time ran
// out, or when the registry closed, is the owner's choice: `Outcomes` settles the call's
// completer with a value or a failure. Once closed, every waiting call and every later one
// gets the close outcome at once. Used on its owner's thread; the waiting coroutines may
// outlive the registry.
template <typename Key, typename Value, typename Label>
class RequestRegistry {
  struct Call {
    Label label;
    Completer<Value> answer;
  };

 public:
  struct Outcomes {
    std::function<void(Completer<Value>&, const Label&, std::chrono::milliseconds timeout)>
        timedOut;
    std::function<void(Completer<Value>&, const Label&)> closed;
  };

  explicit RequestRegistry(Outcomes outcomes) : _state(std::make_shared<State>()) {
    _state->outcomes = std::move(outcomes);
  }
  RequestRegistry(const RequestRegistry&) = delete;
  RequestRegistry& operator=(const RequestRegistry&) = delete;
  ~RequestRegistry() { close(); }

  bool contains(const Key& key) const { return _state->pending.contains(key); }
  std::size_t size() const { return _state->pending.size(); }
  bool isClosed() const { return _state->closed; }

  // Registers the call at once, so start it before the request leaves and no answer can slip
  // past; the task ends with the answer or the owner's outcome. A key still waiting is a bug.
  QCoro::Task<Value> call(Key key, Label label, std::chrono::milliseconds timeout) {
    return wait(_state, std::move(key), std::move(label), timeout);
  }

  // False when nobody waits under `key` (never asked, or already given up).
  bool answer(const Key& key, Value value) {
    auto call = take(key);
    if (call) call->answer.complete(std::move(value));
    return call.has_value();
  }
  // Fails the call waiting under `key` with the failure `describe` makes of its label.
  template <typename Describe>
  bool fail(const Key& key, Describe describe) {
    auto call = take(key);
    if (call) call->answer.fail(describe(call->label));
    return call.has_value();
  }

  // Fails every waiting call whose label `matches`, with the failure `describe` makes of it.
  template <typename Matches, typename Describe>
  void failWhere(Matches matches, Describe describe) {
    for (auto it = _state->pending.begin(); it != _state->pending.end();) {
      if (!matches(it->second.label)) {
        ++it;
        continue;
      }
      auto call = std::move(it->second);
      it = _state->pending.erase(it);
      call.answer.fail(describe(call.label));
    }
  }

  void close() {
    if (std::exchange(_state->closed, true)) return;
    auto pending = std::exchange(_state->pending, {});
    for (auto& [key, call] : pending) _state->outcomes.closed(call.answer, call.label);
  }

 private:
  struct State {
    Outcomes outcomes;
    std::unordered_map<Key, Call> pending;
    bool closed = false;
  };

  std::optional<Call> take(const Key& key) {
    auto found = _state->pending.find(key);
    if (found == _state->pending.end()) return std::nullopt;
    Call call = std::move(found->second);
    _state->pending.erase(found);
    return call;
  }

  static QCoro::Task<Value> wait(std::shared_ptr<State> state, Key key, Label label,
                                 std::chrono::milliseconds timeout) {
    Completer<Value> answer;
    if (state->closed) {
      state->outcomes.closed(answer, label);
    } else if (!state->pending.try_emplace(key, Call{label, answer}).second) {
      throw std::logic_error("A request key is still waiting for its answer");
    }
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer,
                     [state, key, label, timeout, answer]() mutable {
                       // An answer may have come since the time ran out: only a call still waiting
                       // times out.
                       auto found = state->pending.find(key);
                       if (found == state->pending.end() || !(found->second.answer == answer))
                         return;
                       state->pending.erase(found);
                       state->outcomes.timedOut(answer, label, timeout);
                     });
    if (!answer.isCompleted() && timeout.count() >= 0) timer.start(timeout);
    auto arrival = answer.wait();
    co_return co_await arrival;
  }

  std::shared_ptr<State> _state;
};

}  // namespace lumra::core
