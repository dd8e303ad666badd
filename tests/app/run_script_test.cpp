#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <csignal>
#include <map>

#include "support/test_support.h"
#include "tests/whatsapp/chromium_processes.h"

namespace lumra::app {
namespace {

using namespace std::chrono_literals;
using testing::statFields;
using testing::waitUntil;

// The running children of `parent`, by their (15-character) command name.
std::map<QString, QString> childrenOf(qint64 parent) {
  std::map<QString, QString> children;
  for (const auto& pid : QDir("/proc").entryList(QDir::Dirs)) {
    const auto fields = statFields(pid);
    if (fields.value(1) != QString::number(parent) || fields.value(0) == "Z") continue;
    QFile comm("/proc/" + pid + "/comm");
    if (comm.open(QIODevice::ReadOnly)) children[QString::fromUtf8(comm.readAll()).trimmed()] = pid;
  }
  return children;
}

// Whether `pid` has a handler of its own for SIGTERM.
bool catchesTerm(const QString& pid) {
  QFile status("/proc/" + pid + "/status");
  if (!status.open(QIODevice::ReadOnly)) return false;
  for (const auto& line : QString::fromUtf8(status.readAll()).split('\n'))
    if (line.startsWith("SigCgt:"))
      return (line.section(':', 1).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
  return false;
}

struct QuitSignal {
  const char* name;
  int signal;
  // To the script's whole process group, as a hangup of its terminal sends it.
  bool toGroup;
};

class RunScriptTest : public ::testing::TestWithParam<QuitSignal> {};

// scripts/run from a copy of the project's root, so that its run folder is the test's own; the
// app and the backend are this build's. The run leads a process group of its own, as in a
// terminal.
TEST_P(RunScriptTest, ASignalToTheRunQuitsTheAppTheWayItsOwnQuitDoesAndEndsTheBackend) {
  testing::TempDir root;
  ASSERT_TRUE(QDir(root.path()).mkpath("scripts") && QDir(root.path()).mkpath("app"));
  for (const char* file : {"scripts/run", "app/env.example"})
    ASSERT_TRUE(QFile::copy(testing::sourcePath(file), root.file(file))) << file;

  QProcess run;
  run.setProcessChannelMode(QProcess::MergedChannels);
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  environment.insert("BUILD_DIR", LUMRA_BUILD_DIR);
  // The tests already run without a network; the built programs need no setup.
  environment.insert("LUMRA_RUN_IN_NAMESPACE", "1");
  run.setProcessEnvironment(environment);
  run.setChildProcessModifier([] { ::setpgid(0, 0); });
  run.start("bash", {root.file("scripts/run")});
  ASSERT_TRUE(run.waitForStarted());

  std::map<QString, QString> children;
  const auto endAll = qScopeGuard([&] {
    for (const auto& [name, pid] : children) ::kill(pid.toInt(), SIGKILL);
    run.kill();
    run.waitForFinished();
  });
  // Up once the app has its own handling of TERM in place.
  waitUntil(
      [&] {
        children = childrenOf(run.processId());
        return children.contains("lumra_local") && children.contains("lumra_fake_back") &&
               catchesTerm(children["lumra_local"]);
      },
      120s);

  const auto pid = pid_t(run.processId());
  ::kill(GetParam().toGroup ? -pid : pid, GetParam().signal);
  waitUntil([&] { return run.state() == QProcess::NotRunning; }, 60s);
  EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.exitCode(), 0);
  EXPECT_TRUE(run.readAll().contains("asked to quit by SIG"));
  waitUntil([&] {
    return testing::processGone(children["lumra_local"]) &&
           testing::processGone(children["lumra_fake_back"]);
  });
}

INSTANTIATE_TEST_SUITE_P(Signals, RunScriptTest,
                         ::testing::Values(QuitSignal{"TermToTheRun", SIGTERM, false},
                                           QuitSignal{"HangupToTheRun", SIGHUP, false},
                                           QuitSignal{"HangupToItsGroup", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumra::app
