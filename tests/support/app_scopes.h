#pragma once

#include <QFile>
#include <QSettings>
#include <memory>

#include "core/scope/base_dependency.h"
#include "platform/notifications/local_push_messaging.h"
#include "platform/notifications/recording_local_notifications.h"
#include "platform/recording_crash_reports.h"
#include "support/test_support.h"

namespace lumra::testing {

// What the app's real scopes need around them in a test: a private support folder,
// preferences and environment file, the host's channels, and this machine's platform as the
// app picks it, with crash reports the test can read.
class AppScopes {
 public:
  AppScopes() {
    qputenv("XDG_DATA_HOME", dir.file("data").toUtf8());
    qputenv(core::EnvFile::kPathVariable, dir.file(".env").toUtf8());
    // Qt keeps the preferences' folder from its first use, so it is moved here explicitly.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.file("config"));
  }
  ~AppScopes() {
    qunsetenv("XDG_DATA_HOME");
    qunsetenv(core::EnvFile::kPathVariable);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")));
  }
  AppScopes(const AppScopes&) = delete;
  AppScopes& operator=(const AppScopes&) = delete;

  // Empty text: no file at all.
  void writeEnv(const QByteArray& text) {
    QFile::remove(dir.file(".env"));
    if (text.isEmpty()) return;
    QFile file(dir.file(".env"));
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write .env");
    file.write(text);
  }

  // A base scope on the stand-ins; `crashReports`, `notifications` and `push` are then its
  // services.
  std::unique_ptr<core::BaseDependency> makeBase() {
    auto reports = std::make_unique<platform::RecordingCrashReports>();
    crashReports = reports.get();
    auto platform = core::BasePlatform::system(channels);
    platform.crashReports = std::move(reports);
    auto localNotifications = std::make_unique<platform::RecordingLocalNotifications>();
    notifications = localNotifications.get();
    platform.localNotifications = std::move(localNotifications);
    auto pushMessaging = std::make_unique<platform::LocalPushMessaging>();
    push = pushMessaging.get();
    platform.pushMessaging = std::move(pushMessaging);
    return std::make_unique<core::BaseDependency>(std::move(platform));
  }

  TempDir dir;
  core::ChannelMessenger channels;
  platform::RecordingCrashReports* crashReports = nullptr;
  platform::RecordingLocalNotifications* notifications = nullptr;
  platform::LocalPushMessaging* push = nullptr;
};

}  // namespace lumra::testing
