#include "core/channel/method_channel.h"

#include "core/completer.h"

namespace lumra::core {

MethodChannel::MethodChannel(std::string name, ChannelMessenger& messenger)
    : _name(std::move(name)), _messenger(messenger) {}

void MethodChannel::setMethodCallHandler(ChannelMessenger::Handler handler) {
  _messenger.setHandler(_name, std::move(handler));
}

QCoro::Task<nlohmann::json> MethodChannel::invokeMethod(std::string method,
                                                        nlohmann::json arguments) const {
  const std::string channel = _name;  // the channel object may be gone when the answer comes
  // The completer resumes the caller from the event loop, never inside the handler's own call.
  Completer<MethodReply> answered;
  auto arrival = answered.wait();
  MethodResult result(
      [answered](MethodReply reply) mutable { answered.complete(std::move(reply)); });
  _messenger.send(channel, MethodCall{method, std::move(arguments)}, std::move(result));
  MethodReply reply = co_await arrival;
  if (auto* success = std::get_if<MethodSuccess>(&reply)) co_return std::move(success->value);
  if (auto* failure = std::get_if<MethodFailure>(&reply)) {
    throw MethodChannelError(failure->code, failure->message, failure->details);
  }
  throw MethodNotImplementedError("No implementation found for method " + method + " on channel " +
                                  channel);
}

}  // namespace lumra::core
