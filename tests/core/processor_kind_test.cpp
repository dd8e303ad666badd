/*
 * Runs isArm64Processor against a fake process runner that hands back a prepared result or a start
 * failure, then checks both the answer and the command line that was asked for.
 */
#include "platform/process/processor_kind.h"

#include <gtest/gtest.h>

#include <optional>

#include "support/test_support.h"

namespace lumra::platform {
namespace {

// Plays one `uname -m` outcome; none: the program cannot be started.
struct UnameRunner final : ProcessRunner {
  std::optional<ProcessResult> outcome;
  QStringList command;
  QCoro::Task<ProcessResult> run(QString program, QStringList arguments) override {
    command = QStringList{program} + arguments;
    // run is a coroutine, so this exception is kept in the task and rises where the task is
    // awaited, not at the call.
    if (!outcome) throw ProcessStartError("uname missing");
    co_return *outcome;
  }
};

TEST(ProcessorKind, ArmIsWhatUnameNamesSoOnEitherSystem) {
  struct Case {
    const char* name;
    std::optional<ProcessResult> outcome;
    bool arm;
  };
  // Output alone does not decide: "arm64" with exit code 1 must give false, and a start failure
  // must give false instead of an exception.
  const Case cases[] = {
      {"mac", ProcessResult{.exitCode = 0, .standardOutput = "arm64\n", .standardError = {}}, true},
      {"linux", ProcessResult{.exitCode = 0, .standardOutput = "aarch64\n", .standardError = {}},
       true},
      {"intel", ProcessResult{.exitCode = 0, .standardOutput = "x86_64\n", .standardError = {}},
       false},
      {"failing", ProcessResult{.exitCode = 1, .standardOutput = "arm64\n", .standardError = {}},
       false},
      {"missing", std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnameRunner runner;
    runner.outcome = c.outcome;
    EXPECT_EQ(testing::await(isArm64Processor(runner)), c.arm);
    EXPECT_EQ(runner.command, (QStringList{"uname", "-m"}));
  }
}

}  // namespace
}  // namespace lumra::platform
