#include "platform/process/system_process_runner.h"

#include <QCoroProcess>
#include <QProcess>

namespace lumra::platform {

QCoro::Task<ProcessResult> SystemProcessRunner::run(QString program, QStringList arguments) {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  auto started = co_await qCoro(process).start();
  if (!started) {
    throw ProcessStartError(
        QStringLiteral("Could not start %1: %2").arg(program, process.errorString()).toStdString());
  }
  co_await qCoro(process).waitForFinished(std::chrono::milliseconds{-1});
  ProcessResult result;
  result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.standardOutput = QString::fromLocal8Bit(process.readAllStandardOutput());
  result.standardError = QString::fromLocal8Bit(process.readAllStandardError());
  co_return result;
}

}  // namespace lumra::platform
