/*
 * Uses the stored options as the sign that reporting is on; a second `initialize` replaces them
 * and keeps the reports made so far.
 */
#include "platform/recording_crash_reports.h"

#include <stdexcept>

namespace lumra::platform {

void RecordingCrashReports::initialize(const CrashReportOptions& options) {
  _options = options;
}

void RecordingCrashReports::recordError(const QString& error, const QStringList& stackTrace,
                                        bool fatal) {
  if (!_options) throw std::logic_error("Crash reports are not initialized");
  _reports.push_back({error, stackTrace, fatal});
}

}  // namespace lumra::platform
