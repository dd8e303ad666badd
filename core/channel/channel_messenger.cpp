#include "core/channel/channel_messenger.h"

#include "core/gui_thread.h"

namespace lumra::core {

void ChannelMessenger::setHandler(const std::string& channel, Handler handler) {
  LUMRA_ASSERT_GUI_THREAD();
  if (handler) {
    _handlers[channel] = std::move(handler);
  } else {
    _handlers.erase(channel);
  }
}

void ChannelMessenger::send(const std::string& channel, const MethodCall& call,
                            MethodResult result) const {
  LUMRA_ASSERT_GUI_THREAD();
  const auto it = _handlers.find(channel);
  if (it == _handlers.end()) {
    result.notImplemented();
    return;
  }
  // A copy, so that a handler may replace itself while it runs.
  const Handler handler = it->second;
  handler(call, std::move(result));
}

}  // namespace lumra::core
