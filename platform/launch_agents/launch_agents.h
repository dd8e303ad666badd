#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>
#include <stdexcept>

namespace lumra::platform {

class ProcessRunner;

// launchd did not take the agent.
class LaunchAgentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user's launchd agents. GUI thread.
class LaunchAgents {
 public:
  virtual ~LaunchAgents() = default;

  // The folder whose "Library" holds the user's agents and logs; none when HOME is not set.
  virtual std::optional<QString> homeFolder() const = 0;
  // Writes the agent's property list to `file` (its folder created when missing), removes the
  // agent `label` from launchd whatever comes of it, and loads the file. LaunchAgentError
  // "Failed to load launch agent: " + launchctl's error output or the start error.
  virtual QCoro::Task<> load(QString file, QString label, QByteArray propertyList) = 0;

  // launchd through launchctl. The local run points both at its own folder with
  // LUMRA_LAUNCH_AGENTS_HOME (else HOME) and LUMRA_LAUNCHCTL (else "/bin/launchctl").
  static std::unique_ptr<LaunchAgents> create(ProcessRunner& processes);
};

}  // namespace lumra::platform
