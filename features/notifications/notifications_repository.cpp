/*
 * Turns incoming messages into local notifications, and taps and replies back into app events and
 * sent messages. The row is saved before the notification is sent, because its id identifies the
 * notification and later lets a dialog's notifications be withdrawn. Until requestPermissions has
 * been granted, no message is saved or shown. After a wait, coroutines check _alive before they
 * use members again.
 */
#include "features/notifications/notifications_repository.h"

#include "core/fire_and_forget.h"
#include "features/notifications/notification_text.h"

namespace lumra::features {

NotificationsRepository::NotificationsRepository(
    std::unique_ptr<LocalNotificationsPushDs> localPush, std::unique_ptr<FcmPushDs> remotePush,
    std::unique_ptr<NotificationSqliteDs> notifications, NotificationFilterRepository& filter,
    core::AppEventsRepository& appEvents)
    : _localPush(std::move(localPush)),
      _remotePush(std::move(remotePush)),
      _notifications(std::move(notifications)),
      _filter(filter),
      _appEvents(appEvents) {}

NotificationsRepository::~NotificationsRepository() = default;

QCoro::Task<> NotificationsRepository::init() {
  const std::weak_ptr<const bool> alive = _alive;
  auto initialize = _localPush->initialize();
  co_await std::move(initialize);
  if (!alive.lock()) co_return;
  // The handler captures this, so dispose has to cancel the subscription.
  _onNotificationSelectedSubscription = _localPush->onNotificationSelectedStream().listen(
      [this](const SelectedNotificationData& data) { onNotificationSelected(data); });
}

QCoro::Task<> NotificationsRepository::requestPermissions() {
  const std::weak_ptr<const bool> alive = _alive;
  auto request = _localPush->requestPermissions();
  const bool granted = co_await std::move(request);
  if (!alive.lock()) co_return;
  // Stored for a refusal too, so asking again and being refused stops further notifications.
  _permissionGranted = granted;
  if (!granted) co_return;
  auto start = _remotePush->initialize();
  co_await std::move(start);
}

QCoro::Task<> NotificationsRepository::tryToShowNewMessageNotification(
    core::NewMessageData data, std::shared_ptr<core::UnifiedDialogEntity> dialog) {
  if (data.isOutgoing) co_return;
  // Checked before the save, so a suppressed message leaves no row behind.
  if (!_filter.shouldShowNotification(data.dialogId) || !_permissionGranted) co_return;
  // Both texts are made before the wait, from the dialog as it is when the message arrives.
  const QString title = notificationTitle(*dialog);
  const QString body = notificationBody(data, dialog->isGroup());

  const std::weak_ptr<const bool> alive = _alive;
  auto save = _notifications->saveNotification(data.dialogId, data.messageId);
  auto entity = co_await std::move(save);
  if (!alive.lock()) co_return;
  QStringList paths;
  for (const auto& attachment : data.attachments) paths.append(attachment.path);
  // Body, messenger name and title are all strings, so a wrong order would still compile.
  auto send = _localPush->sendNotification(std::move(paths), body, std::move(entity),
                                           core::enumName(dialog->messengerId()), title);
  co_await std::move(send);
}

QCoro::Task<> NotificationsRepository::deleteNotificationsByDialogId(
    core::UnifiedObjectId dialogId) {
  const std::weak_ptr<const bool> alive = _alive;
  // Removes the rows and returns them in one step; their ids are then used to withdraw the
  // notifications.
  auto pop = _notifications->popNotificationsByDialogId(std::move(dialogId));
  const auto popped = co_await std::move(pop);
  if (!alive.lock()) co_return;
  std::vector<qint64> ids;
  for (const auto& entity : popped) ids.push_back(entity.id);
  auto cancel = _localPush->deleteNotifications(std::move(ids));
  co_await std::move(cancel);
}

void NotificationsRepository::onNotificationSelected(const SelectedNotificationData& data) {
  // Without an entity there is no dialog to focus or to reply to.
  if (!data.entity) return;
  // Sent for a reply as well as for a plain tap, before the reply is looked at.
  _appEvents.sendEvent(core::FocusChat(data.entity->dialogId));
  // Until the callback is set, a reply only focuses the chat.
  if (!data.action || !sendMessageCallback) return;
  // The trimmed text is what gets sent: " ok " goes out as "ok", and a reply of spaces alone is
  // dropped.
  const QString text = data.action->text.trimmed();
  if (text.isEmpty()) return;
  core::fireAndForget(sendMessageCallback(data.entity->dialogId, text),
                      "NotificationsRepository.sendMessageCallback");
}

void NotificationsRepository::dispose() {
  // Reset first, so a coroutine resumed by the steps below finds it expired and stops.
  _alive.reset();
  _localPush->dispose();
  _remotePush->dispose();
  _onNotificationSelectedSubscription.cancel();
}

}  // namespace lumra::features
