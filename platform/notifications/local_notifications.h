#pragma once

#include <QCoroTask>
#include <QRectF>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace lumra::platform {

// A text field offered on a notification.
struct NotificationTextInputAction {
  QString identifier;
  QString title;
  QString buttonTitle;
  QString placeholder;
  // The app comes to the front when the action is used.
  bool foreground = false;
};

struct NotificationCategory {
  QString identifier;
  std::vector<NotificationTextInputAction> actions;
  bool allowAnnouncement = false;
};

// How a notification is presented while the app is in front.
struct NotificationPresentation {
  bool alert = false;
  bool sound = false;
  bool badge = false;
  bool banner = false;
  bool list = false;
  bool operator==(const NotificationPresentation&) const = default;
};

struct NotificationPermissions {
  bool alert = false;
  bool sound = false;
  bool badge = false;
  bool provisional = false;
  bool critical = false;
  bool operator==(const NotificationPermissions&) const = default;
};

struct NotificationSetup {
  // What the setup itself asks for; the app asks separately.
  NotificationPermissions requestedAtSetup;
  NotificationPresentation defaultPresentation;
  std::vector<NotificationCategory> categories;
};

struct NotificationAttachment {
  QString identifier;
  QString filePath;
  QRectF thumbnailClippingRect;
};

struct LocalNotification {
  int id = 0;
  QString title;
  QString body;
  QString subtitle;
  QString categoryIdentifier;
  std::optional<QString> threadIdentifier;
  NotificationPresentation presentation;
  std::vector<NotificationAttachment> attachments;
  // Handed back with every response to this notification.
  QString payload;
};

// A tap on a notification, or a use of one of its actions.
struct NotificationResponse {
  std::optional<QString> payload;
  std::optional<QString> actionIdentifier;
  std::optional<QString> input;
};

// The platform's local notifications. Responses arrive on the GUI thread.
class LocalNotifications {
 public:
  using ResponseHandler = std::function<void(const NotificationResponse&)>;

  virtual ~LocalNotifications() = default;

  // Whether the facility accepted the setup.
  virtual QCoro::Task<bool> initialize(NotificationSetup setup, ResponseHandler onResponse) = 0;
  // None when the platform gave no answer.
  virtual QCoro::Task<std::optional<bool>> requestPermissions(
      NotificationPermissions permissions) = 0;
  // Fails when the platform refuses the notification (an attachment it cannot read, say).
  virtual QCoro::Task<> show(LocalNotification notification) = 0;
  virtual QCoro::Task<> cancel(int id) = 0;
};

}  // namespace lumra::platform
