/*
 * Shows message notifications and turns the user's response into an event on the `_selected`
 * stream. The entity is written into the notification's payload as JSON on sending and parsed
 * again when the platform reports a press, so no table of shown notifications is kept. Sending
 * depends on `_status`, which must first reach permissionsGranted through requestPermissions;
 * initialize alone is not enough.
 */
#include "features/notifications/local_notifications_push_ds.h"

#include "core/await_all.h"
#include "core/logging/log_categories.h"

namespace lumra::features {

namespace {

// The same id registers the category and marks each notification sent, which ties the reply action
// to them.
const QString kMessageCategory = QStringLiteral("message");
// onNotificationPressed compares the platform's action identifier with this one to recognise a
// reply.
const QString kReplyAction = QStringLiteral("reply");

platform::NotificationSetup notificationSetup() {
  platform::NotificationCategory message{
      kMessageCategory,
      {{kReplyAction, QStringLiteral("Reply"), QStringLiteral("Reply"),
        QStringLiteral("Reply to the message"), true}},
      true};
  return {{}, {true, true, true, true, true}, {message}};
}

// A missing or unreadable payload gives no entity instead of an exception, so nothing is thrown
// into the platform's callback and the press is still reported.
std::optional<MessageNotificationEntity> entityOf(const std::optional<QString>& payload) {
  if (!payload) return std::nullopt;
  try {
    return MessageNotificationEntity::fromJson(nlohmann::json::parse(payload->toStdString()));
  } catch (const std::exception& error) {
    qCWarning(core::lcFeatures) << "A notification answered with an unreadable payload:"
                                << error.what();
    return std::nullopt;
  }
}

}  // namespace

LocalNotificationsPushDs::LocalNotificationsPushDs(platform::LocalNotifications& platform)
    : _platform(platform) {}

QCoro::Task<> LocalNotificationsPushDs::initialize() {
  // The callback keeps a bare `this`, so this object has to live as long as the platform can
  // report responses.
  auto initialize = _platform.initialize(
      notificationSetup(),
      [this](const platform::NotificationResponse& response) { onNotificationPressed(response); });
  // A false result leaves the status at notInitialized.
  const bool initialized = co_await std::move(initialize);
  // The permission request runs beside the setup: an answer that came first stands.
  if (_status == PushServiceStatus::notInitialized && initialized)
    _status = PushServiceStatus::initialized;
}

QCoro::Task<bool> LocalNotificationsPushDs::requestPermissions() {
  auto request = _platform.requestPermissions({.alert = true, .sound = true, .badge = true});
  const bool granted = (co_await std::move(request)).value_or(false);
  // The answer replaces whatever status was there, so asking again can also withdraw an earlier
  // grant.
  _status =
      granted ? PushServiceStatus::permissionsGranted : PushServiceStatus::permissionsNotGranted;
  co_return granted;
}

QCoro::Task<> LocalNotificationsPushDs::sendNotification(QStringList attachmentFilePaths,
                                                         QString body,
                                                         MessageNotificationEntity entity,
                                                         QString subtitle, QString title) {
  // Without permission the call ends quietly, and the caller gets no sign that nothing was shown.
  if (_status != PushServiceStatus::permissionsGranted) co_return;
  platform::LocalNotification notification;
  // deleteNotifications applies the same cast; the two must stay alike for a cancel to find its
  // notification.
  notification.id = static_cast<int>(entity.id);
  notification.title = std::move(title);
  notification.body = std::move(body);
  notification.subtitle = std::move(subtitle);
  notification.categoryIdentifier = kMessageCategory;
  notification.presentation = {true, true, true, true, true};
  // entityOf reads this text back when the user responds.
  notification.payload = QString::fromStdString(entity.toJson().dump());
  for (const auto& path : attachmentFilePaths)
    notification.attachments.push_back({QString(), path, QRectF(0, 0, 100, 100)});
  try {
    // The notification is passed without a move because the retry below still needs its content.
    auto show = _platform.show(notification);
    co_await std::move(show);
    co_return;
  } catch (const std::exception& error) {
    qCWarning(core::lcFeatures) << "Showing notification" << entity.id
                                << "failed, showing it again without attachments:" << error.what();
  }
  // C++ does not allow co_await inside a catch handler, so the retry stands after it. A first
  // attempt that succeeded has already returned above.
  notification.attachments.clear();
  auto retry = _platform.show(std::move(notification));
  // A second failure is not caught and reaches the caller.
  co_await std::move(retry);
}

QCoro::Task<> LocalNotificationsPushDs::deleteNotifications(std::vector<qint64> ids) {
  // The cancels are requested one after another without waiting, then awaited as a group.
  std::vector<QCoro::Task<>> cancels;
  for (const auto id : ids) cancels.push_back(_platform.cancel(static_cast<int>(id)));
  return core::awaitAll(std::move(cancels));
}

void LocalNotificationsPushDs::onNotificationPressed(
    const platform::NotificationResponse& response) {
  SelectedNotificationData data{entityOf(response.payload), std::nullopt};
  // Another response leaves the action empty. A reply without input still counts as a reply, with
  // empty text.
  if (response.actionIdentifier == kReplyAction)
    data.action = NotificationActionReply{response.input.value_or(QString())};
  _selected.add(std::move(data));
}

}  // namespace lumra::features
