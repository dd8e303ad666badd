#pragma once

#include <QCoroTask>
#include <nlohmann/json.hpp>
#include <string>

#include "core/channel/channel_messenger.h"
#include "core/channel/method_call.h"

namespace lumra::core {

// A named channel to the host application or a plug-in. The calling side awaits
// `invokeMethod`; the handling side sets a handler under the same name on the same messenger.
class MethodChannel {
 public:
  MethodChannel(std::string name, ChannelMessenger& messenger);

  const std::string& name() const { return _name; }

  // The handler's value. Fails with MethodChannelError when the handler answers with an error
  // and with MethodNotImplementedError when nobody handles the method. The continuation runs
  // on the GUI thread, whatever thread the handler answered from.
  QCoro::Task<nlohmann::json> invokeMethod(std::string method,
                                           nlohmann::json arguments = nullptr) const;

  void setMethodCallHandler(ChannelMessenger::Handler handler);

 private:
  std::string _name;
  ChannelMessenger& _messenger;
};

}  // namespace lumra::core
