#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// scripts/run from a copy of the project's root, so that its run folder is the test's own; the
// programs are those of `build`. The run leads a process group of its own, as in a terminal.
class LocalRun {
 public:
  explicit LocalRun(const QString& build = LUMRA_BUILD_DIR) {
    EXPECT_TRUE(QDir(_root.path()).mkpath("scripts") && QDir(_root.path()).mkpath("app"));
    for (const char* file : {"scripts/run", "app/env.example"})
      EXPECT_TRUE(QFile::copy(testing::sourcePath(file), _root.file(file))) << file;
    process.setProcessChannelMode(QProcess::MergedChannels);
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("BUILD_DIR", build);
    // The tests already run without a network; the built programs need no setup.
    environment.insert("LUMRA_RUN_IN_NAMESPACE", "1");
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
    process.start("bash", {_root.file("scripts/run")});
    EXPECT_TRUE(process.waitForStarted());
  }
  ~LocalRun() {
    for (const auto& [name, pid] : children) ::kill(pid.toInt(), SIGKILL);
    process.kill();
    process.waitForFinished();
  }

  // Up once the app has its own handling of TERM in place.
  void waitForTheApp() {
    waitUntil(
        [&] {
          children = childrenOf(process.processId());
          return children.contains("lumra_local") && children.contains("lumra_fake_back") &&
                 catchesTerm(children["lumra_local"]);
        },
        180s);
  }

  QProcess process;
  std::map<QString, QString> children;

 private:
  testing::TempDir _root;
};

struct QuitSignal {
  const char* name;
  int signal;
  // To the script's whole process group, as a hangup of its terminal sends it.
  bool toGroup;
};

class RunScriptTest : public ::testing::TestWithParam<QuitSignal> {};

TEST_P(RunScriptTest, ASignalToTheRunQuitsTheAppTheWayItsOwnQuitDoesAndEndsTheBackend) {
  LocalRun run;
  run.waitForTheApp();

  const auto pid = pid_t(run.process.processId());
  ::kill(GetParam().toGroup ? -pid : pid, GetParam().signal);
  waitUntil([&] { return run.process.state() == QProcess::NotRunning; }, 60s);
  EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.process.exitCode(), 0);
  EXPECT_TRUE(run.process.readAll().contains("asked to quit by SIG"));
  waitUntil([&] {
    return testing::processGone(run.children["lumra_local"]) &&
           testing::processGone(run.children["lumra_fake_back"]);
  });
}

INSTANTIATE_TEST_SUITE_P(Signals, RunScriptTest,
                         ::testing::Values(QuitSignal{"TermToTheRun", SIGTERM, false},
                                           QuitSignal{"HangupToTheRun", SIGHUP, false},
                                           QuitSignal{"HangupToItsGroup", SIGHUP, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct BackendStart {
  const char* name;
  // What the backend runs before (or instead of) the real one; `$real` is the real one.
  const char* script;
  bool appStarts;
  const char* said;
};

class RunScriptBackendTest : public ::testing::TestWithParam<BackendStart> {};

// The run's programs are this build's, but for a backend standing in front of the real one.
TEST_P(RunScriptBackendTest, TheRunWaitsForTheBackendUntilItAnswersOrEnds) {
  testing::TempDir build;
  for (const char* program :
       {"testing/local_run/lumra_local", "testing/messages_fixture/messages_fixture",
        "testing/fake_osascript/fake_osascript"}) {
    ASSERT_TRUE(QDir(build.path()).mkpath(QFileInfo(program).path()));
    ASSERT_TRUE(QFile::link(QString(LUMRA_BUILD_DIR) + "/" + program, build.file(program)));
  }
  const QString backend = "testing/fake_backend/lumra_fake_backend";
  ASSERT_TRUE(QDir(build.path()).mkpath(QFileInfo(backend).path()));
  QFile wrapper(build.file(backend));
  ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
  wrapper.write(QString("#!/usr/bin/env bash\nreal='%1/%2'\n%3\n")
                    .arg(LUMRA_BUILD_DIR, backend, GetParam().script)
                    .toUtf8());
  wrapper.close();
  ASSERT_TRUE(wrapper.setPermissions(wrapper.permissions() | QFileDevice::ExeOwner));

  LocalRun run(build.path());
  if (GetParam().appStarts) {
    run.waitForTheApp();
    ::kill(pid_t(run.process.processId()), SIGTERM);
  }
  waitUntil([&] { return run.process.state() == QProcess::NotRunning; }, 240s);
  const auto output = QString::fromUtf8(run.process.readAll());
  EXPECT_EQ(run.process.exitCode(), GetParam().appStarts ? 0 : 1) << output.toStdString();
  EXPECT_TRUE(output.contains(GetParam().said)) << output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Starts, RunScriptBackendTest,
    ::testing::Values(BackendStart{"AnsweringAfter12s", "sleep 12; exec \"$real\" \"$@\"", true,
                                   "Fake backend at http://127.0.0.1:"},
                      BackendStart{"ExitingWithAnError", "echo 'port 80 is taken' >&2; exit 3",
                                   false,
                                   "The fake backend ended with status 3 before giving its "
                                   "address. Its last output:\nport 80 is taken"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace lumra::app
