#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include "core/errors.h"
#include "platform/launch_agents/launch_agents.h"

namespace lumra::features {

// Neither HOME nor a launch-agents folder is known.
class HomeNotSetError : public core::Error {
 public:
  HomeNotSetError() : core::Error("HOME environment variable not set") {}
};

// The launch agent that has launchd start the sender program every 10 seconds.
class LaunchAgentUtils {
 public:
  static constexpr char kLabel[] = "com.velmonta.lumra";
  static constexpr char kSenderProgram[] = "/Applications/Lumra.app/Contents/Resources/quemlo";

  LaunchAgentUtils() = delete;

  // The agent's property list for the user whose home folder is `home`.
  static QByteArray propertyList(const QString& home);
  // home + "/Library/LaunchAgents/com.velmonta.lumra.plist".
  static QString agentFile(const QString& home);
  // The sender's output goes to home + "/Library/Logs/Lumra", kept out of the shared /tmp.
  static QString logsFolder(const QString& home);

  // Writes the property list and (re)loads the agent. HomeNotSetError before anything is
  // written; platform::LaunchAgentError when launchd refuses it.
  static QCoro::Task<> configureLaterSenderLaunchAgent(platform::LaunchAgents& agents);
};

}  // namespace lumra::features
