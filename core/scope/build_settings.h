#pragma once

#include <QString>
#include <QUrl>

#include "platform/crash_reports.h"

namespace lumra::core {

// The outside services this build talks to, fixed when it is configured. An empty address
// leaves its service unreachable; the app starts all the same.
struct BuildSettings {
  QString googleClientId;
  QUrl analyticsHost;
  QUrl updateFeedHost;
  platform::CrashReportOptions crashReports;

  static BuildSettings fromBuild();
};

}  // namespace lumra::core
