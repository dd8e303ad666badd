#pragma once

#include <QString>
#include <QStringList>

namespace lumra::platform {

// What the app gives the crash-report and push service at start; all build settings.
struct CrashReportOptions {
  QString apiKey;
  QString appId;
  QString messagingSenderId;
  QString projectId;
  QString storageBucket;
  QString appleClientId;
  QString appleBundleId;
};

// The crash-report service. Started once, before the uncaught-error hooks are installed.
class CrashReports {
 public:
  virtual ~CrashReports() = default;
  virtual void initialize(const CrashReportOptions& options) = 0;
  virtual void recordError(const QString& error, const QStringList& stackTrace, bool fatal) = 0;
};

}  // namespace lumra::platform
