#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "core/logging/app_logger.h"
#include "core/observable.h"
#include "platform/notifications/push_messaging.h"

namespace lumra::features {

// The device's push token from the push service, kept current. GUI thread.
class FcmPushDs {
 public:
  FcmPushDs(core::AppLogger& logger, platform::PushMessaging& messaging);

  // Asks for permission and reads the token; any failure ends the start quietly, the token
  // then stays empty.
  QCoro::Task<> initialize();
  // Empty until the service has answered; follows every refresh.
  core::ValueNotifier<std::optional<QString>>& pushToken() { return _pushToken; }
  void dispose();

 private:
  QCoro::Task<> start();

  core::AppLogger& _logger;
  platform::PushMessaging& _messaging;
  core::ValueNotifier<std::optional<QString>> _pushToken;
  // Gone once disposed: a start still running then leaves the service alone.
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
