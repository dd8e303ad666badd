#pragma once

#include <QFuture>
#include <QPromise>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

#include "platform/notifications/local_notifications.h"

namespace lumra::platform {

// Linux stand-in for the local notifications: keeps what is on screen and what was cancelled,
// logs each (without title or body), and lets a test or the local run answer a notification
// with a tap or a typed reply. Like the platform, it refuses a notification whose attachment
// file cannot be read.
class RecordingLocalNotifications final : public LocalNotifications {
 public:
  QCoro::Task<bool> initialize(NotificationSetup setup, ResponseHandler onResponse) override;
  QCoro::Task<std::optional<bool>> requestPermissions(NotificationPermissions permissions) override;
  QCoro::Task<> show(LocalNotification notification) override;
  QCoro::Task<> cancel(int id) override;

  // The answer to the next permission request; none means the platform gives no answer.
  std::optional<bool> permissionAnswer = true;
  // `initialize` fails, as the facility does when the app is not allowed to use it.
  bool failInitialize = false;
  // Holds the answer to `initialize` until `releaseInitialize`.
  void holdInitialize();
  void releaseInitialize();

  // A tap on a shown notification, or a reply typed into it.
  void tap(int id);
  void reply(int id, const QString& text);
  void respond(const NotificationResponse& response);

  // The facility's calls in order: "initialize", "requestPermissions".
  const QStringList& calls() const { return _calls; }
  const std::optional<NotificationSetup>& setup() const { return _setup; }
  const std::optional<NotificationPermissions>& requestedPermissions() const {
    return _requestedPermissions;
  }
  // On screen now, by id.
  const std::map<int, LocalNotification>& shown() const { return _shown; }
  const std::vector<int>& cancelled() const { return _cancelled; }

 private:
  QStringList _calls;
  std::optional<NotificationSetup> _setup;
  ResponseHandler _onResponse;
  std::optional<NotificationPermissions> _requestedPermissions;
  std::optional<QPromise<void>> _heldInitialize;
  std::map<int, LocalNotification> _shown;
  std::vector<int> _cancelled;
};

}  // namespace lumra::platform
