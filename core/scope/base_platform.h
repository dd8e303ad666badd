#pragma once

#include <memory>

#include "core/channel/channel_messenger.h"
#include "platform/crash_reports.h"
#include "platform/notifications/local_notifications.h"
#include "platform/notifications/push_messaging.h"
#include "platform/spell_checker/spell_checker.h"
#include "platform/url_opener/url_opener.h"

namespace lumra::core {

// What the host hands the base scope of the platform it runs on.
struct BasePlatform {
  // The host's channels (the restart request goes there); outlives the scope.
  ChannelMessenger& channels;
  std::unique_ptr<platform::CrashReports> crashReports;
  // Links, mail addresses and settings pages.
  std::unique_ptr<platform::UrlOpener> urlOpener;
  // The browser of the Google sign-in.
  std::unique_ptr<platform::UrlOpener> signInUrlOpener;
  std::unique_ptr<platform::LocalNotifications> localNotifications;
  std::unique_ptr<platform::PushMessaging> pushMessaging;
  std::unique_ptr<platform::SpellChecker> spellChecker;

  // This machine's own facilities or their stand-ins.
  static BasePlatform system(ChannelMessenger& channels);
};

}  // namespace lumra::core
