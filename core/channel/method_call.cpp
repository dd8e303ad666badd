/*
 * Makes sure each call gets a single reply. The copies of a MethodResult share one State, whose
 * flag lets the first answer through and whose destructor supplies a failure if none came.
 */
#include "core/channel/method_call.h"

#include <atomic>

namespace lumra::core {

class MethodResult::State {
 public:
  explicit State(std::function<void(MethodReply)> deliver) : _deliver(std::move(deliver)) {}
  ~State() {
    // Has no effect after an earlier answer, because answer() then returns at once.
    answer(MethodFailure{kNoAnswerCode, "The handler dropped the call without answering", nullptr});
  }

  void answer(MethodReply reply) {
    // exchange() sets the flag and reads its old value in one step, so of two threads answering
    // together only one delivers.
    if (_answered.exchange(true)) return;
    _deliver(std::move(reply));
  }
  bool answered() const { return _answered.load(); }

 private:
  std::function<void(MethodReply)> _deliver;
  std::atomic<bool> _answered = false;
};

MethodResult::MethodResult(std::function<void(MethodReply)> deliver)
    : _state(std::make_shared<State>(std::move(deliver))) {}

void MethodResult::success(nlohmann::json value) const {
  _state->answer(MethodSuccess{std::move(value)});
}

void MethodResult::error(std::string code, std::string message, nlohmann::json details) const {
  _state->answer(MethodFailure{std::move(code), std::move(message), std::move(details)});
}

void MethodResult::notImplemented() const {
  _state->answer(MethodNotImplemented{});
}

bool MethodResult::answered() const {
  return _state->answered();
}

}  // namespace lumra::core
