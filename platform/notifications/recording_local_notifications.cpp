/*
 * Keeps a map of shown notifications and feeds answers back to the app. `show` adds to the map,
 * `cancel` removes from it, and `tap` and `reply` look up the payload there and pass it through
 * `respond` to the handler that `initialize` stored. Answers before `initialize` are logged but
 * reach nobody.
 */
#include "platform/notifications/recording_local_notifications.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QLoggingCategory>
#include <stdexcept>

namespace lumra::platform {

namespace {
Q_LOGGING_CATEGORY(lcNotifications, "lumra.platform.notifications")
}

QCoro::Task<bool> RecordingLocalNotifications::initialize(NotificationSetup setup,
                                                          ResponseHandler onResponse) {
  _calls.append("initialize");
  _setup = std::move(setup);
  _onResponse = std::move(onResponse);
  // The setup and handler are stored before this wait and stay stored when the call then fails.
  // `failInitialize` is read after the wait, so it can be set while the answer is held.
  if (_heldInitialize) co_await _heldInitialize->future();
  if (failInitialize) throw std::runtime_error("The notification center is unavailable");
  co_return true;
}

QCoro::Task<std::optional<bool>> RecordingLocalNotifications::requestPermissions(
    NotificationPermissions permissions) {
  _calls.append("requestPermissions");
  _requestedPermissions = permissions;
  co_return permissionAnswer;
}

QCoro::Task<> RecordingLocalNotifications::show(LocalNotification notification) {
  for (const auto& attachment : notification.attachments) {
    // All attachments are checked before anything is stored, so a refused notification leaves the
    // map as it was.
    if (!QFileInfo(attachment.filePath).isReadable())
      throw std::runtime_error("The attachment cannot be read");
  }
  qCInfo(lcNotifications).nospace()
      << "Notification " << notification.id << " shown (" << notification.subtitle << ", "
      << notification.attachments.size() << " attachments)";
  // A notification with an id already shown replaces the earlier one.
  _shown[notification.id] = std::move(notification);
  co_return;
}

QCoro::Task<> RecordingLocalNotifications::cancel(int id) {
  if (_shown.erase(id) > 0) qCInfo(lcNotifications) << "Notification" << id << "cancelled";
  // Recorded even when the id was not on screen, so `cancelled` lists requests, repeats included.
  _cancelled.push_back(id);
  co_return;
}

void RecordingLocalNotifications::holdInitialize() {
  _heldInitialize.emplace();
  _heldInitialize->start();
}

void RecordingLocalNotifications::releaseInitialize() {
  if (!_heldInitialize) return;
  _heldInitialize->finish();
}

void RecordingLocalNotifications::tap(int id) {
  // `at` throws std::out_of_range for an id not on screen. Answering does not take the
  // notification off it.
  respond({_shown.at(id).payload, std::nullopt, std::nullopt});
}

void RecordingLocalNotifications::reply(int id, const QString& text) {
  respond({_shown.at(id).payload, QStringLiteral("reply"), text});
}

void RecordingLocalNotifications::respond(const NotificationResponse& response) {
  qCInfo(lcNotifications) << "Notification answered"
                          << (response.actionIdentifier ? "with a reply" : "with a tap");
  if (_onResponse) _onResponse(response);
}

}  // namespace lumra::platform
