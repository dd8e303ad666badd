#pragma once

#include <optional>
#include <vector>

#include "platform/crash_reports.h"

namespace lumra::platform {

// Linux stand-in: keeps every report in memory, in order, for the local run and the tests.
class RecordingCrashReports final : public CrashReports {
 public:
  struct Report {
    QString error;
    QStringList stackTrace;
    bool fatal = false;
  };

  void initialize(const CrashReportOptions& options) override;
  // Throws std::logic_error before `initialize`, as the service refuses reports then.
  void recordError(const QString& error, const QStringList& stackTrace, bool fatal) override;

  const std::optional<CrashReportOptions>& options() const { return _options; }
  const std::vector<Report>& reports() const { return _reports; }

 private:
  std::optional<CrashReportOptions> _options;
  std::vector<Report> _reports;
};

}  // namespace lumra::platform
