#pragma once

#include <QString>
#include <optional>

#include "platform/plugin_platform.h"

namespace lumra::plugin {

// What Messages shows once a message's link was opened.
struct OpenedMessage {
  bool messagesRunning = false;
  std::optional<platform::AXElementRef> selected{};
};

// Opens the message's link, gives Messages 0.1 s to select it, then looks for the selected
// message.
OpenedMessage openMessage(const platform::PluginPlatform& platform, const QString& guid);

}  // namespace lumra::plugin
