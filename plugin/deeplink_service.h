#pragma once

#include <QString>
#include <QStringList>

#include "platform/plugin_platform.h"

namespace lumra::plugin {

// Opens Messages at a message or at a new conversation through its links.
class DeeplinkService {
 public:
  DeeplinkService() = delete;

  // "sms://open?message-guid=" + the guid.
  static QString messageLink(const QString& guid);
  // "imessage:open?addresses=" + the addresses joined with "," + "&body=" + the message
  // encoded for a query.
  static QString composeLink(const QStringList& buddies, const QString& message);

  static void openMessage(const platform::PluginPlatform& platform, const QString& guid);
  static void openComposeChat(const platform::PluginPlatform& platform, const QStringList& buddies,
                              const QString& message);

 private:
  // The workspace first, else "/usr/bin/open"; never fails for the caller.
  static void runDeepLink(const platform::PluginPlatform& platform, const QString& link);
  static void launchOpenCommand(const platform::PluginPlatform& platform, const QString& link);
};

}  // namespace lumra::plugin
