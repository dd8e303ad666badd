#pragma once

#include <QString>
#include <optional>

#include "platform/plugin_platform.h"

namespace lumra::plugin {

// Whether Return went to Messages, or why nothing was sent.
enum class SendOutcome { returnPressed, messagesNotRunning, noInput };

// Sends in the conversation that Messages shows.
class MessageSenderServise {
 public:
  MessageSenderServise() = delete;

  // Focuses the message input, replaces its text with `message` when one is given, closes an
  // open menu and presses Return. Does nothing without Messages or its input. Throws
  // NotFrontmostError, with the input emptied, when a key was held back.
  static SendOutcome sendMessageInCurrentChat(const platform::PluginPlatform& platform,
                                              const std::optional<QString>& message);
};

}  // namespace lumra::plugin
