/*
 * Follows an uncaught error from the global report function through the installed hooks into a
 * recording crash service. The service has to be initialized before it accepts a record, and the
 * hooks installed before an error is reported.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/logging/uncaught_error_hooks.h"
#include "core/uncaught_errors.h"
#include "platform/recording_crash_reports.h"
#include "recording_logger.h"

namespace lumra::core {
namespace {

TEST(CrashReportsTest, UncaughtErrorsReachTheServiceAsFatalOnceStarted) {
  platform::RecordingCrashReports crashReports;
  EXPECT_THROW(crashReports.recordError("early", {}, true), std::logic_error);

  crashReports.initialize(
      platform::CrashReportOptions{"key", "1:2:ios:3", "2", "lumra", "", "", ""});
  testing::RecordingLogger logger;
  UncaughtErrorHooks hooks(logger, [&](const QString& error, const StackTrace& stackTrace) {
    crashReports.recordError(error, stackTrace.frames, true);
  });
  hooks.install();
  reportUncaughtError("test", std::make_exception_ptr(std::runtime_error("boom")));

  ASSERT_EQ(crashReports.reports().size(), 1u);
  // The recorded text is the exception's own message, without the "test" passed along with it.
  EXPECT_EQ(crashReports.reports()[0].error, "boom");
  EXPECT_TRUE(crashReports.reports()[0].fatal);
  EXPECT_FALSE(crashReports.reports()[0].stackTrace.isEmpty());
}

}  // namespace
}  // namespace lumra::core
