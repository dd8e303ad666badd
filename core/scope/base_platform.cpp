#include "core/scope/base_platform.h"

#include "platform/notifications/local_push_messaging.h"
#include "platform/notifications/recording_local_notifications.h"
#include "platform/recording_crash_reports.h"
#include "platform/spell_checker/hunspell_spell_checker.h"
#include "platform/url_opener/desktop_url_opener.h"
#include "platform/url_opener/local_browser_url_opener.h"

namespace lumra::core {

namespace {

// Only the sign-in loads local pages itself: a link to this machine in a message is the
// user's to open.
std::unique_ptr<platform::UrlOpener> systemSignInUrlOpener() {
#ifdef Q_OS_MACOS
  return std::make_unique<platform::DesktopUrlOpener>();
#else
  return std::make_unique<platform::LocalBrowserUrlOpener>(
      std::make_unique<platform::DesktopUrlOpener>());
#endif
}

}  // namespace

BasePlatform BasePlatform::system(ChannelMessenger& channels) {
  return {channels,
          std::make_unique<platform::RecordingCrashReports>(),
          std::make_unique<platform::DesktopUrlOpener>(),
          systemSignInUrlOpener(),
          std::make_unique<platform::RecordingLocalNotifications>(),
          std::make_unique<platform::LocalPushMessaging>(),
          std::make_unique<platform::HunspellSpellChecker>()};
}

}  // namespace lumra::core
