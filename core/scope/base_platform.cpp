#include "core/scope/base_platform.h"

#include "platform/recording_crash_reports.h"
#include "platform/url_opener/desktop_url_opener.h"

namespace lumra::core {

BasePlatform BasePlatform::system(ChannelMessenger& channels) {
  return {channels, std::make_unique<platform::RecordingCrashReports>(),
          std::make_unique<platform::DesktopUrlOpener>()};
}

}  // namespace lumra::core
