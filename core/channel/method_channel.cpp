#include "core/channel/method_channel.h"

#include <coroutine>
#include <optional>

#include "core/gui_thread.h"

namespace lumra::core {

namespace {

// Where the answer lands; touched on the GUI thread only.
struct ReplySlot {
  std::optional<MethodReply> reply;
  std::coroutine_handle<> waiter;

  void complete(MethodReply value) {
    reply = std::move(value);
    if (waiter) std::exchange(waiter, {}).resume();
  }
};

class ReplyAwaiter {
 public:
  explicit ReplyAwaiter(std::shared_ptr<ReplySlot> slot) : _slot(std::move(slot)) {}
  bool await_ready() const { return _slot->reply.has_value(); }
  void await_suspend(std::coroutine_handle<> waiter) { _slot->waiter = waiter; }
  MethodReply await_resume() { return std::move(*_slot->reply); }

 private:
  std::shared_ptr<ReplySlot> _slot;
};

}  // namespace

MethodChannel::MethodChannel(std::string name, ChannelMessenger& messenger)
    : _name(std::move(name)), _messenger(messenger) {}

void MethodChannel::setMethodCallHandler(ChannelMessenger::Handler handler) {
  _messenger.setHandler(_name, std::move(handler));
}

QCoro::Task<nlohmann::json> MethodChannel::invokeMethod(std::string method,
                                                        nlohmann::json arguments) const {
  const std::string channel = _name;  // the channel object may be gone when the answer comes
  auto slot = std::make_shared<ReplySlot>();
  // Always a hop, so the caller never resumes inside the handler's own call.
  MethodResult result([slot](MethodReply reply) {
    postToGuiThread(
        [slot, reply = std::move(reply)]() mutable { slot->complete(std::move(reply)); });
  });
  _messenger.send(channel, MethodCall{method, std::move(arguments)}, std::move(result));

  ReplyAwaiter awaiter{slot};
  MethodReply reply = co_await awaiter;
  if (auto* success = std::get_if<MethodSuccess>(&reply)) co_return std::move(success->value);
  if (auto* failure = std::get_if<MethodFailure>(&reply)) {
    throw MethodChannelError(failure->code, failure->message, failure->details);
  }
  throw MethodNotImplementedError("No implementation found for method " + method + " on channel " +
                                  channel);
}

}  // namespace lumra::core
