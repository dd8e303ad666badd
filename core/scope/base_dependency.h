#pragma once

#include <QNetworkAccessManager>
#include <QSettings>
#include <QString>
#include <memory>

#include "core/analytics/analytics_repository.h"
#include "core/clipboard/clipboard_repository.h"
#include "core/clock.h"
#include "core/events/app_events_repository.h"
#include "core/logging/app_logger_impl.h"
#include "core/logging/cached_output.h"
#include "core/logging/qt_log_bridge.h"
#include "core/logging/uncaught_error_hooks.h"
#include "core/net/image_cache.h"
#include "core/scope/app_dependency.h"
#include "core/scope/base_platform.h"
#include "core/scope/build_settings.h"
#include "core/scope/date_patterns.h"
#include "core/scope/env_file.h"
#include "core/secure_storage/secure_storage.h"
#include "core/settings/app_settings_repository.h"
#include "core/update/update_repository.h"
#include "platform/qt_clipboard_pasteboard.h"
#include "platform/update_framework.h"

namespace lumra::core {

// The outermost scope: logging, crash reports, the environment file, the encrypted store,
// analytics, preferences, the update checker and the app settings. Lives for the whole run.
class BaseDependency final : public AppAsyncDependency {
  // First, so that they outlive everything below that uses them.
  BasePlatform _platform;
  BuildSettings _settings;
  SystemClock _clock;
  platform::QtClipboardPasteboard _pasteboard;
  QNetworkAccessManager _network;
  std::unique_ptr<platform::UpdateFramework> _updateFramework;

 public:
  explicit BaseDependency(BasePlatform platform,
                          BuildSettings settings = BuildSettings::fromBuild());
  ~BaseDependency() override;

  CachedOutput cachedOutput;
  std::unique_ptr<AppLoggerImpl> logger;
  std::unique_ptr<QSettings> prefs;
  // Watched from the constructor on; its worker ends with `dispose`.
  std::unique_ptr<ClipboardRepository> clipboardRepository;
  DatePatterns datePatterns;
  std::unique_ptr<UpdateRepository> update;
  std::unique_ptr<SecureStorage> secureStorage;
  std::unique_ptr<AnalyticsRepository> analytics;
  std::unique_ptr<AppSettingsRepository> appSettings;
  // Pictures fetched from addresses (the account photo).
  std::unique_ptr<ImageCache> imageCache;
  QString applicationSupportDirectory;
  EnvFile environment;

  // The event bus, created on first use.
  AppEventsRepository& appEvents();
  // The host's channels, where the native plug-ins serve theirs.
  ChannelMessenger& channels() { return _platform.channels; }
  platform::UrlOpener& urlOpener() { return *_platform.urlOpener; }
  platform::UrlOpener& signInUrlOpener() { return *_platform.signInUrlOpener; }
  platform::LocalNotifications& localNotifications() { return *_platform.localNotifications; }
  platform::PushMessaging& pushMessaging() { return *_platform.pushMessaging; }
  platform::SpellChecker& spellChecker() { return *_platform.spellChecker; }
  const BuildSettings& buildSettings() const { return _settings; }
  QNetworkAccessManager& network() { return _network; }

  void dispose() override;

 protected:
  QCoro::Task<> initAsync(QWidget* context) override;

 private:
  std::unique_ptr<AppEventsRepository> _appEvents;
  std::unique_ptr<UncaughtErrorHooks> _errorHooks;
  // Qt's messages join the log from `initAsync` to `dispose`.
  std::unique_ptr<QtLogBridge> _qtLogBridge;
};

// The nearest base scope above `context`.
BaseDependency& base(const QWidget* context);

}  // namespace lumra::core
