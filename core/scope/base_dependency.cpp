#include "core/scope/base_dependency.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QVersionNumber>

#include "core/errors.h"
#include "core/scope/dependency_widget.h"
#include "platform/appcast_update_framework.h"

namespace lumra::core {

BaseDependency::BaseDependency(BasePlatform platform, BuildSettings settings)
    : _platform(std::move(platform)),
      _settings(std::move(settings)),
      _pasteboard(*QGuiApplication::clipboard()),
      clipboardRepository(std::make_unique<ClipboardRepository>(_pasteboard)) {
  clipboardRepository->initWorker();
}
BaseDependency::~BaseDependency() = default;

QCoro::Task<> BaseDependency::initAsync(QWidget*) {
  applicationSupportDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (applicationSupportDirectory.isEmpty() || !QDir().mkpath(applicationSupportDirectory))
    throw NotFoundError("No application-support folder");

  logger =
      std::make_unique<AppLoggerImpl>(cachedOutput, applicationSupportDirectory + "/logs", _clock);
  logger->init();
  _qtLogBridge = std::make_unique<QtLogBridge>(*logger);

  _platform.crashReports->initialize(_settings.crashReports);
  _errorHooks = std::make_unique<UncaughtErrorHooks>(
      *logger, [this](const QString& error, const StackTrace& stackTrace) {
        _platform.crashReports->recordError(error, stackTrace.frames, true);
      });
  _errorHooks->install();

  environment = EnvFile::load();
  const auto password = environment.require("SECURE_STORAGE_PASSWORD");

  secureStorage = std::make_unique<SecureStorage>(password, applicationSupportDirectory);
  analytics = std::make_unique<AnalyticsRepository>(*logger, _network, _settings.analyticsHost);

  prefs = std::make_unique<QSettings>();
  datePatterns = DatePatterns::system();
  analytics->init([this](const QString& key) { return environment.value(key); });
  co_await secureStorage->init();

  _updateFramework = std::make_unique<platform::AppcastUpdateFramework>(
      _network, QVersionNumber::fromString(QCoreApplication::applicationVersion()));
  update = std::make_unique<UpdateRepository>(*logger, *_updateFramework, _platform.channels,
                                              _settings.updateFeedHost);
  appSettings = std::make_unique<AppSettingsRepository>(*prefs, *analytics);
  imageCache = std::make_unique<ImageCache>(applicationSupportDirectory + "/image_cache");
  if (_settings.updateFeedHost.isEmpty()) {
    logger->i(QStringLiteral("Update checks are off: this build has no update feed"));
  } else {
    update->init();
  }
}

AppEventsRepository& BaseDependency::appEvents() {
  if (!_appEvents) _appEvents = std::make_unique<AppEventsRepository>();
  return *_appEvents;
}

void BaseDependency::dispose() {
  if (logger) logger->i(QStringLiteral("BaseDependency are disposed"));
  appEvents().dispose();
  clipboardRepository->dispose();
  _qtLogBridge.reset();
  if (logger) logger->onDispose();
}

BaseDependency& base(const QWidget* context) {
  return findScope<BaseDependency>(context);
}

}  // namespace lumra::core
