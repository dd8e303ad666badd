#pragma once

#include <QString>
#include <chrono>
#include <memory>

#include "core/clock.h"
#include "core/logging/app_logger.h"
#include "core/logging/cached_output.h"
#include "core/logging/limited_console_output.h"

namespace lumra::core {

// The UI side's logger: every entry goes to the in-memory list, the console and the current
// log file in the logs folder; a new file replaces the current one every 600 s. Entries
// made before `init` are dropped. GUI thread only.
class AppLoggerImpl final : public AppLogger {
 public:
  static constexpr std::chrono::seconds kRotationInterval{600};
  static constexpr char kFileSuffix[] = ".error.txt";

  AppLoggerImpl(CachedOutput& cachedOutput, QString logsFolder, Clock& clock,
                LimitedConsoleOutput::Print print = LimitedConsoleOutput::printToStandardError);
  ~AppLoggerImpl() override;

  // Starts the first file (throws when the folder or file cannot be created), then the
  // rotation timer.
  void init();
  // Creates the logs folder when missing and starts a new file in it.
  void flush();
  void updateLogFile(const QString& folder);
  // Closes the current pipeline and starts one that appends to `file`.
  void setLogger(const QString& file);
  // Stops the rotation; the current file stays open.
  void onDispose();

  void log(LogEntry entry) override;

  bool isInitialised() const { return _current != nullptr; }
  const QString& logsFolder() const { return _logsFolder; }
  CachedOutput& cachedOutput() { return _cachedOutput; }

  // The file name for a file created at `time`: local "yyyy-MM-dd HH:mm:ss.zzz", the
  // microseconds when not zero, then ".error.txt".
  static QString logFileName(Clock::TimePoint time);

 private:
  class LogPipeline;
  void rotate();

  CachedOutput& _cachedOutput;
  QString _logsFolder;
  Clock& _clock;
  LimitedConsoleOutput::Print _print;
  std::unique_ptr<PeriodicTimer> _rotationTimer;
  std::unique_ptr<LogPipeline> _current;
};

}  // namespace lumra::core
