/*
 * Locks the data folder for one running app and hands that lock over across a restart:
 * restartEnvironment() stores this process's id in a variable, and holdSupportFolder() in the
 * started process takes it out again and waits longer for the lock.
 */
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <cstdio>

namespace lumra::app {

std::unique_ptr<platform::InstanceLock> holdSupportFolder() {
  const auto folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  const auto replaced = qEnvironmentVariable(kRestartOfVariable);
  // Read once: what this app starts must not wait for anything.
  qunsetenv(kRestartOfVariable);
  if (!replaced.isEmpty())
    std::fprintf(stderr, "Waiting for the Lumra this one replaces (process %s) to end\n",
                 qPrintable(replaced));
  // Only whether the variable was empty decides: without it the wait is zero, with it 30 seconds.
  auto lock = platform::InstanceLock::acquire(
      folder, replaced.isEmpty() ? std::chrono::milliseconds{} : kRestartWait);
  if (!lock)
    std::fprintf(stderr,
                 "Lumra is already running on the data folder %s. Quit it before starting Lumra "
                 "again.\n",
                 qPrintable(folder));
  return lock;
}

QProcessEnvironment restartEnvironment() {
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.insert(kRestartOfVariable, QString::number(QCoreApplication::applicationPid()));
  return environment;
}

}  // namespace lumra::app
