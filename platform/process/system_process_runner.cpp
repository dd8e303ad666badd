/*
 * Checks that the program exists, starts it, waits for its end and then collects both outputs,
 * suspending the caller's coroutine instead of blocking the thread.
 */
#include "platform/process/system_process_runner.h"

#include <QCoroProcess>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace lumra::platform {

namespace {

// Asked first: a program that cannot start is otherwise only noticed after the start time-out.
bool isExecutable(const QString& program) {
  // A name with a slash is tested as a path; a bare name is searched for in PATH.
  if (program.contains(u'/')) return QFileInfo(program).isExecutable();
  return !QStandardPaths::findExecutable(program).isEmpty();
}

}  // namespace

QCoro::Task<ProcessResult> SystemProcessRunner::run(QString program, QStringList arguments) {
  if (!isExecutable(program)) {
    throw ProcessStartError(
        QStringLiteral("Could not start %1: no such program").arg(program).toStdString());
  }
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  auto started = co_await qCoro(process).start();
  if (!started) {
    throw ProcessStartError(
        QStringLiteral("Could not start %1: %2").arg(program, process.errorString()).toStdString());
  }
  // -1 means no time limit, so a long-running tool is not cut off.
  co_await qCoro(process).waitForFinished(std::chrono::milliseconds{-1});
  ProcessResult result;
  // QProcess has no valid exit code after a crash, so that reads as -1, which callers see as a
  // non-zero exit.
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
  result.standardError = QString::fromLocal8Bit(process.readAllStandardError());
  co_return result;
}

}  // namespace lumra::platform
