#pragma once

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace lumra::platform {

struct RemoteNotification {
  std::optional<QString> title;
  std::optional<QString> body;
};

// A message the push service delivered.
struct RemoteMessage {
  std::optional<QString> messageId{};
  std::map<QString, QString> data{};
  std::optional<RemoteNotification> notification{};
  std::optional<QString> from{};
  std::optional<QString> collapseKey{};
  std::optional<QDateTime> sentTime{};
  std::optional<int> ttl{};
};

struct PushPermissions {
  bool alert = false;
  bool badge = false;
  bool sound = false;
  bool announcement = false;
  bool carPlay = false;
  bool criticalAlert = false;
  bool provisional = false;
  bool operator==(const PushPermissions&) const = default;
};

// The push-messaging service: the device's push token and the messages sent to it. Handlers
// run on the GUI thread; setting one replaces the previous, an empty one removes it.
class PushMessaging {
 public:
  using TokenHandler = std::function<void(const QString&)>;
  using MessageHandler = std::function<void(const RemoteMessage&)>;

  virtual ~PushMessaging() = default;

  virtual QCoro::Task<> requestPermission(PushPermissions permissions) = 0;
  virtual QCoro::Task<std::optional<QString>> getApnsToken() = 0;
  virtual QCoro::Task<std::optional<QString>> getToken() = 0;
  virtual void setTokenRefreshHandler(TokenHandler handler) = 0;
  virtual QCoro::Task<> setForegroundPresentationOptions(bool alert, bool badge, bool sound) = 0;
  virtual QCoro::Task<> setAutoInitEnabled(bool enabled) = 0;
  virtual void setBackgroundMessageHandler(MessageHandler handler) = 0;
  virtual void setForegroundMessageHandler(MessageHandler handler) = 0;
  virtual void setNotificationTappedHandler(MessageHandler handler) = 0;
};

}  // namespace lumra::platform
