#include "core/scope/base_dependency.h"

#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include "core/errors.h"
#include "core/scope/dependency_widget.h"

namespace lumra::core {

BaseDependency::BaseDependency()
    : _pasteboard(*QGuiApplication::clipboard()),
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

  _errorHooks = std::make_unique<UncaughtErrorHooks>(*logger, UncaughtErrorHooks::ReportFatal{});
  _errorHooks->install();

  environment = EnvFile::load();
  environment.require("SECURE_STORAGE_PASSWORD");

  prefs = std::make_unique<QSettings>();
  co_return;
}

AppEventsRepository& BaseDependency::appEvents() {
  if (!_appEvents) _appEvents = std::make_unique<AppEventsRepository>();
  return *_appEvents;
}

void BaseDependency::dispose() {
  if (logger) logger->i(QStringLiteral("BaseDependency are disposed"));
  appEvents().dispose();
  clipboardRepository->dispose();
  if (logger) logger->onDispose();
}

BaseDependency& base(const QWidget* context) {
  return findScope<BaseDependency>(context);
}

}  // namespace lumra::core
