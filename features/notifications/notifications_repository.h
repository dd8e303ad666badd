#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/chat_model/new_message_data.h"
#include "core/dialogs/unified_dialog_entity.h"
#include "core/events/app_events_repository.h"
#include "core/observable.h"
#include "features/notifications/fcm_push_ds.h"
#include "features/notifications/local_notifications_push_ds.h"
#include "features/notifications/notification_filter_repository.h"
#include "features/notifications/notification_sqlite_ds.h"

namespace lumra::features {

// A notification for every incoming message the mute settings let through, with an inline
// reply; the notifications of a chat disappear when it is marked done; a tap focuses the chat.
// Also obtains the push token once notifications are permitted. GUI thread.
class NotificationsRepository {
 public:
  using SendMessageCallback =
      std::function<QCoro::Task<>(core::UnifiedObjectId dialogId, QString messageText)>;

  NotificationsRepository(std::unique_ptr<LocalNotificationsPushDs> localPush,
                          std::unique_ptr<FcmPushDs> remotePush,
                          std::unique_ptr<NotificationSqliteDs> notifications,
                          NotificationFilterRepository& filter,
                          core::AppEventsRepository& appEvents);
  ~NotificationsRepository();

  // Started beside `requestPermissions`: a failed setup does not keep the permission from
  // being asked.
  QCoro::Task<> init();
  // Starts the push service once granted.
  QCoro::Task<> requestPermissions();
  QCoro::Task<> tryToShowNewMessageNotification(core::NewMessageData data,
                                                std::shared_ptr<core::UnifiedDialogEntity> dialog);
  QCoro::Task<> deleteNotificationsByDialogId(core::UnifiedObjectId dialogId);

  // Sends a reply typed into a notification.
  SendMessageCallback sendMessageCallback;
  core::ValueNotifier<std::optional<QString>>& pushToken() { return _remotePush->pushToken(); }

  void dispose();

 private:
  void onNotificationSelected(const SelectedNotificationData& data);

  std::unique_ptr<LocalNotificationsPushDs> _localPush;
  std::unique_ptr<FcmPushDs> _remotePush;
  std::unique_ptr<NotificationSqliteDs> _notifications;
  NotificationFilterRepository& _filter;
  core::AppEventsRepository& _appEvents;
  bool _permissionGranted = false;
  core::Subscription _onNotificationSelectedSubscription;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::features
