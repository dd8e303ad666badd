#pragma once

#include <QString>
#include <QStringList>

#include "core/channel/channel_messenger.h"

namespace lumra::app {

// What the restart starts.
struct RestartCommand {
  QString program;
  QStringList arguments;

  // This program with this run's arguments.
  static RestartCommand thisProgram();
};

// The host application's side of the app's channels: "restart" starts `restart`, then quits
// this app; the new one waits for this one to end before it opens anything.
void registerHostChannels(core::ChannelMessenger& channels,
                          RestartCommand restart = RestartCommand::thisProgram());

}  // namespace lumra::app
