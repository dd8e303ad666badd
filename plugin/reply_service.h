#pragma once

#include <QString>

#include "platform/plugin_platform.h"

namespace lumra::plugin {

// Replies to a message in its thread.
class ReplyService {
 public:
  ReplyService() = delete;

  // Opens the message, performs "Reply" on it and sends `with`. Success without Messages or
  // without a selected message; throws the ActionError of the "Reply" action, and
  // NotFrontmostError when the reply's Return was held back.
  static void addReply(const platform::PluginPlatform& platform, const QString& to,
                       const QString& with);
};

}  // namespace lumra::plugin
