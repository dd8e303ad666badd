#pragma once

#include <QCoroTask>
#include <QUrl>
#include <chrono>
#include <memory>

#include "core/channel/method_channel.h"
#include "core/logging/app_logger.h"
#include "core/observable.h"
#include "platform/update_framework.h"

namespace lumra::core {

// Checks the update feed at start and every hour through the platform's update framework,
// learns when an update is ready to install, and asks the host application to restart so
// that it installs. GUI thread only.
class UpdateRepository {
 public:
  static constexpr char kRestartChannel[] = "restart_channel";
  static constexpr char kRestartMethod[] = "restart";
  static constexpr char kFeedPath[] = "/appcast.xml";
  static constexpr std::chrono::seconds kCheckInterval{3600};

  // `feedHost`: the static web host that serves the appcast (a build setting).
  UpdateRepository(AppLogger& logger, platform::UpdateFramework& framework,
                   ChannelMessenger& messenger, QUrl feedHost);
  ~UpdateRepository();
  UpdateRepository(const UpdateRepository&) = delete;
  UpdateRepository& operator=(const UpdateRepository&) = delete;

  // Listens to the framework, sets the feed and the hourly checks, and asks for a check now.
  // A failure is logged and leaves the app without update checks.
  void init();

  // True once an update is about to be installed at restart; never false again.
  ValueNotifier<bool>& updateAvailable() { return _updateAvailable; }

  // Asks the host to restart; a failure is logged and the update stays available.
  QCoro::Task<> updateAndRestart();

 private:
  class AppUpdateListener;

  AppLogger& _logger;
  platform::UpdateFramework& _framework;
  MethodChannel _restartChannel;
  QUrl _feedUrl;
  ValueNotifier<bool> _updateAvailable{false};
  std::unique_ptr<AppUpdateListener> _listener;
};

}  // namespace lumra::core
