#pragma once

#include "platform/launch_agents/launch_agents.h"
#include "platform/process/process_runner.h"

namespace lumra::platform {

// Runs `launchctl` (any program that takes its "remove" and "load" arguments) as a process.
class LaunchctlLaunchAgents final : public LaunchAgents {
 public:
  static constexpr char kDefaultLaunchctl[] = "/bin/launchctl";

  LaunchctlLaunchAgents(ProcessRunner& processes, std::optional<QString> home,
                        QString launchctl = kDefaultLaunchctl)
      : _processes(processes), _home(std::move(home)), _launchctl(std::move(launchctl)) {}

  std::optional<QString> homeFolder() const override { return _home; }
  QCoro::Task<> load(QString file, QString label, QByteArray propertyList) override;

 private:
  ProcessRunner& _processes;
  std::optional<QString> _home;
  QString _launchctl;
};

}  // namespace lumra::platform
