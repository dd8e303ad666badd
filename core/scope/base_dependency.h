#pragma once

#include <QSettings>
#include <QString>
#include <memory>

#include "core/clipboard/clipboard_repository.h"
#include "core/clock.h"
#include "core/events/app_events_repository.h"
#include "core/logging/app_logger_impl.h"
#include "core/logging/cached_output.h"
#include "core/logging/uncaught_error_hooks.h"
#include "core/scope/app_dependency.h"
#include "core/scope/env_file.h"
#include "platform/qt_clipboard_pasteboard.h"

namespace lumra::core {

// The outermost scope: logging, the environment file and the platform's stores. Lives for the
// whole run.
class BaseDependency final : public AppAsyncDependency {
  // First, so that it outlives the clipboard watcher.
  platform::QtClipboardPasteboard _pasteboard;

 public:
  BaseDependency();
  ~BaseDependency() override;

  CachedOutput cachedOutput;
  std::unique_ptr<AppLoggerImpl> logger;
  // Watched from the constructor on; its worker ends with `dispose`.
  std::unique_ptr<ClipboardRepository> clipboardRepository;
  std::unique_ptr<QSettings> prefs;
  QString applicationSupportDirectory;
  EnvFile environment;

  // The event bus, created on first use.
  AppEventsRepository& appEvents();

  void dispose() override;

 protected:
  QCoro::Task<> initAsync(QWidget* context) override;

 private:
  SystemClock _clock;
  std::unique_ptr<AppEventsRepository> _appEvents;
  std::unique_ptr<UncaughtErrorHooks> _errorHooks;
};

// The nearest base scope above `context`.
BaseDependency& base(const QWidget* context);

}  // namespace lumra::core
