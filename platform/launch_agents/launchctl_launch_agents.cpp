/*
 * Installs a launch agent by writing its property list and then running launchctl twice, first to
 * remove the label, then to load the file. The steps run in that order, and a failure to write or
 * load ends in a LaunchAgentError. create() takes the paths from the environment.
 */
#include "platform/launch_agents/launchctl_launch_agents.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace lumra::platform {

namespace {

std::optional<QString> environment(const char* name) {
  // A variable set to an empty string counts as set, so an empty LUMRA_LAUNCH_AGENTS_HOME still
  // wins over HOME.
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qEnvironmentVariable(name);
}

}  // namespace

std::unique_ptr<LaunchAgents> LaunchAgents::create(ProcessRunner& processes) {
  auto home = environment("LUMRA_LAUNCH_AGENTS_HOME");
  if (!home) home = environment("HOME");
  return std::make_unique<LaunchctlLaunchAgents>(
      processes, std::move(home),
      environment("LUMRA_LAUNCHCTL").value_or(LaunchctlLaunchAgents::kDefaultLaunchctl));
}

QCoro::Task<> LaunchctlLaunchAgents::load(QString file, QString label, QByteArray propertyList) {
  if (!QDir().mkpath(QFileInfo(file).path()))
    throw LaunchAgentError("Cannot create the folder of " + file.toStdString());
  // QSaveFile replaces the target only on commit, so a failed write leaves an earlier property
  // list intact.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) || out.write(propertyList) != propertyList.size() ||
      !out.commit()) {
    throw LaunchAgentError("Cannot write " + file.toStdString() + ": " +
                           out.errorString().toStdString());
  }
  try {
    // Not loaded yet is fine: only the load decides.
    auto removing = _processes.run(_launchctl, {"remove", label});
    // The exit code is dropped too, so removing an unknown label does not stop the load.
    co_await std::move(removing);
  } catch (const ProcessStartError&) {
  }
  ProcessResult loaded;
  try {
    auto loading = _processes.run(_launchctl, {"load", file});
    loaded = co_await std::move(loading);
  } catch (const ProcessStartError& error) {
    throw LaunchAgentError(std::string("Failed to load launch agent: ") + error.what());
  }
  // Here launchctl did start but refused the file, so its own error output gives the reason.
  if (loaded.exitCode != 0)
    throw LaunchAgentError("Failed to load launch agent: " + loaded.standardError.toStdString());
}

}  // namespace lumra::platform
