/*
 * Formats each entry once and hands the same lines to three outputs, with a timer that swaps in a
 * newly named file. Start-up and rotation share one path, from flush() through updateLogFile() to
 * setLogger(). A failure on it reaches the caller of init() as an exception, but from the timer it
 * becomes an uncaught-error report. The in-memory list belongs to the caller and carries on across
 * rotations, while the console and file outputs are rebuilt with each pipeline.
 */
#include "core/logging/app_logger_impl.h"

#include <QDateTime>
#include <QDir>
#include <vector>

#include "core/errors.h"
#include "core/logging/file_output.h"
#include "core/uncaught_errors.h"

namespace lumra::core {

// The outputs of one log file. A failing output stops the rest for that entry; the caller
// never sees the failure.
class AppLoggerImpl::LogPipeline {
 public:
  LogPipeline(CachedOutput& cached, const LimitedConsoleOutput::Print& print, const QString& file)
      : _console(print), _file(file), _print(print) {
    // The file comes last, so a failed write there costs neither the panel nor the console the
    // entry.
    _outputs = {&cached, &_console, &_file};
  }

  void write(const LogEntry& entry) {
    const QStringList lines = formatLogEntry(entry);
    for (LogOutput* output : _outputs) {
      try {
        output->output(lines);
      } catch (const std::exception& error) {
        // Printed directly, since logging this failure would lead back into the output that just
        // failed.
        _print(QStringLiteral("Log output failed: ") + QString::fromUtf8(error.what()));
        return;
      }
    }
  }

 private:
  LimitedConsoleOutput _console;
  FileOutput _file;
  LimitedConsoleOutput::Print _print;
  std::vector<LogOutput*> _outputs;
};

AppLoggerImpl::AppLoggerImpl(CachedOutput& cachedOutput, QString logsFolder, Clock& clock,
                             LimitedConsoleOutput::Print print)
    : _cachedOutput(cachedOutput),
      _logsFolder(std::move(logsFolder)),
      _clock(clock),
      _print(std::move(print)) {}

// Defined here because deleting the unique_ptr's LogPipeline needs the complete type.
AppLoggerImpl::~AppLoggerImpl() = default;

void AppLoggerImpl::init() {
  flush();
  _rotationTimer = _clock.startPeriodic(kRotationInterval, [this] { rotate(); });
}

void AppLoggerImpl::flush() {
  if (!QDir().mkpath(_logsFolder)) {
    throw StateError("Cannot create log folder " + _logsFolder.toStdString());
  }
  updateLogFile(_logsFolder);
}

void AppLoggerImpl::updateLogFile(const QString& folder) {
  setLogger(QDir(folder).filePath(logFileName(_clock.now())));
}

void AppLoggerImpl::setLogger(const QString& file) {
  // The new file opens before the old pipeline goes, so a failure keeps logging where it was.
  auto next = std::make_unique<LogPipeline>(_cachedOutput, _print, file);
  _current = std::move(next);
}

void AppLoggerImpl::onDispose() {
  _rotationTimer.reset();
}

void AppLoggerImpl::log(LogEntry entry) {
  if (_current) _current->write(entry);
}

void AppLoggerImpl::rotate() {
  // No exception may leave the timer callback; after a failure the old file stays current and the
  // next tick tries again.
  try {
    flush();
  } catch (...) {
    reportUncaughtError("log file rotation", std::current_exception());
  }
}

QString AppLoggerImpl::logFileName(Clock::TimePoint time) {
  using namespace std::chrono;
  const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
  // Rounding down keeps the remainder within 0 to 999 even before 1970: 1,234,567 µs splits into
  // 1234 ms and 567 µs.
  const auto millis = floor<milliseconds>(sinceEpoch);
  const auto micros = (sinceEpoch - millis).count();
  QString name = QDateTime::fromMSecsSinceEpoch(millis.count(), Qt::LocalTime)
                     .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  // Padded so the digits extend the milliseconds correctly: .234 and 7 µs give .234007, not .2347.
  if (micros != 0) name += QStringLiteral("%1").arg(micros, 3, 10, QChar('0'));
  return name + QLatin1String(kFileSuffix);
}

}  // namespace lumra::core
