/*
 * Builds the launchd property list for the sender program and has it loaded for the current user.
 * All paths are derived from the home folder, and configureLaterSenderLaunchAgent ties the steps
 * together: find the home, create the log folder, load the agent.
 */
#include "features/send_later/launch_agent_utils.h"

#include <QDir>

namespace lumra::features {

namespace {

// Values stand in XML text: escaped, though a home folder rarely holds "&" or "<".
QString xml(const QString& text) {
  return text.toHtmlEscaped();
}

}  // namespace

QString LaunchAgentUtils::agentFile(const QString& home) {
  return home + "/Library/LaunchAgents/" + kLabel + ".plist";
}

QString LaunchAgentUtils::logsFolder(const QString& home) {
  return home + "/Library/Logs/Lumra";
}

QByteArray LaunchAgentUtils::propertyList(const QString& home) {
  const QString logs = logsFolder(home);
  // With RunAtLoad the program starts on loading, then every 10 seconds; KeepAlive false means
  // that it is not restarted just because it exits. The four values go into a single `arg` call,
  // so a "%1" inside a home path is not taken for a placeholder.
  return QStringLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
             "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
             "<plist version=\"1.0\">\n"
             "<dict>\n"
             "  <key>Label</key>\n"
             "  <string>%1</string>\n"
             "  <key>ProgramArguments</key>\n"
             "  <array>\n"
             "    <string>%2</string>\n"
             "  </array>\n"
             "  <key>RunAtLoad</key>\n"
             "  <true/>\n"
             "  <key>KeepAlive</key>\n"
             "  <false/>\n"
             "  <key>StartInterval</key>\n"
             "  <integer>10</integer>\n"
             "  <key>StandardOutPath</key>\n"
             "  <string>%3</string>\n"
             "  <key>StandardErrorPath</key>\n"
             "  <string>%4</string>\n"
             "</dict>\n"
             "</plist>\n")
      .arg(kLabel, kSenderProgram, xml(logs + "/lumra.out"), xml(logs + "/lumra.err"))
      .toUtf8();
}

QCoro::Task<> LaunchAgentUtils::configureLaterSenderLaunchAgent(platform::LaunchAgents& agents) {
  const auto home = agents.homeFolder();
  // An empty home would turn the paths into "/Library/...", outside the user's folder.
  if (!home || home->isEmpty()) throw HomeNotSetError();
  // mkpath also succeeds when the folder exists. It comes before the load because loading already
  // starts the program, whose output goes there.
  if (!QDir().mkpath(logsFolder(*home)))
    throw core::StateError("Cannot create " + logsFolder(*home).toStdString());
  auto loading = agents.load(agentFile(*home), kLabel, propertyList(*home));
  co_await std::move(loading);
}

}  // namespace lumra::features
