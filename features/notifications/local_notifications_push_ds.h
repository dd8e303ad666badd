#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <vector>

#include "core/observable.h"
#include "features/notifications/message_notification_entity.h"
#include "platform/notifications/local_notifications.h"

namespace lumra::features {

enum class PushServiceStatus {
  notInitialized,
  initialized,
  permissionsGranted,
  permissionsNotGranted
};

// The platform's local notifications with the app's "message" category and its inline reply.
// GUI thread.
class LocalNotificationsPushDs {
 public:
  explicit LocalNotificationsPushDs(platform::LocalNotifications& platform);

  QCoro::Task<> initialize();
  // A missing answer counts as refused.
  QCoro::Task<bool> requestPermissions();
  // Shows the notification only once permission is granted. A notification the platform
  // refuses is shown once more without its attachments.
  QCoro::Task<> sendNotification(QStringList attachmentFilePaths, QString body,
                                 MessageNotificationEntity entity, QString subtitle, QString title);
  QCoro::Task<> deleteNotifications(std::vector<qint64> ids);

  PushServiceStatus status() const { return _status; }
  core::EventStream<SelectedNotificationData>& onNotificationSelectedStream() { return _selected; }
  void dispose() { _selected.dispose(); }

 private:
  void onNotificationPressed(const platform::NotificationResponse& response);

  platform::LocalNotifications& _platform;
  PushServiceStatus _status = PushServiceStatus::notInitialized;
  core::EventStream<SelectedNotificationData> _selected;
};

}  // namespace lumra::features
