/*
 * Answers the restart call from the app's channel by launching a second process and then quitting
 * this one.
 */
#include "app/host_channels.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include "app/single_instance.h"
#include "core/update/update_repository.h"

namespace lumra::app {

namespace {

// The new app waits for this one to end, so it may start before this one quits.
void restartApp(const RestartCommand& restart, core::MethodResult result) {
  QProcess process;
  process.setProgram(restart.program);
  process.setArguments(restart.arguments);
  process.setProcessEnvironment(restartEnvironment());
  // On failure the caller gets an error and this app keeps running.
  if (!process.startDetached())
    return result.error("RESTART_FAILED", "Could not start the app again");
  result.success();
  // Quitting waits for the next turn of the event loop, so this handler can return first.
  QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

}  // namespace

RestartCommand RestartCommand::thisProgram() {
  auto arguments = QCoreApplication::arguments();
  // The first argument is the program's own name: a run of `lumra --x` leaves just `--x`. Kept, it
  // would reach the new process as an extra argument.
  arguments.removeFirst();
  return {QCoreApplication::applicationFilePath(), arguments};
}

void registerHostChannels(core::ChannelMessenger& channels, RestartCommand restart) {
  channels.setHandler(core::UpdateRepository::kRestartChannel,
                      [restart](const core::MethodCall& call, core::MethodResult result) {
                        if (call.method != core::UpdateRepository::kRestartMethod)
                          return result.notImplemented();
                        restartApp(restart, std::move(result));
                      });
}

}  // namespace lumra::app
