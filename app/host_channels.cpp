#include "app/host_channels.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTimer>

#include "core/update/update_repository.h"

namespace lumra::app {

void registerHostChannels(core::ChannelMessenger& channels) {
  channels.setHandler(core::UpdateRepository::kRestartChannel, [](const core::MethodCall& call,
                                                                  core::MethodResult result) {
    if (call.method != core::UpdateRepository::kRestartMethod) return result.notImplemented();
    auto arguments = QCoreApplication::arguments();
    arguments.removeFirst();
    if (!QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments))
      return result.error("RESTART_FAILED", "Could not start the app again");
    result.success();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
  });
}

}  // namespace lumra::app
