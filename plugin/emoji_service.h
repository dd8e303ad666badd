#pragma once

#include <QString>

#include "platform/plugin_platform.h"

namespace lumra::plugin {

// Places a tapback on a message.
class EmojiService {
 public:
  EmojiService() = delete;

  // Opens the message, then performs on the selected message the action whose name contains
  // `with`. Success without Messages running; throws EmojiError.
  static void permormEmoji(const platform::PluginPlatform& platform, const QString& to,
                           const QString& with);
};

}  // namespace lumra::plugin
