#pragma once

#include <functional>
#include <map>
#include <string>

#include "core/channel/method_call.h"

namespace lumra::core {

// Carries method calls from the app to whoever handles each named channel (the host
// application, a plug-in). The owner of the app's scopes holds one and hands it to both sides.
// GUI thread only; handlers may answer later and from any thread.
class ChannelMessenger {
 public:
  using Handler = std::function<void(const MethodCall& call, MethodResult result)>;

  // Replaces the channel's handler; an empty one removes it.
  void setHandler(const std::string& channel, Handler handler);

  // Hands `call` to the channel's handler, or answers not-implemented when there is none.
  void send(const std::string& channel, const MethodCall& call, MethodResult result) const;

 private:
  std::map<std::string, Handler> _handlers;
};

}  // namespace lumra::core
