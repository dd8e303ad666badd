#pragma once

#include <QPromise>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/notifications/push_messaging.h"

namespace lumra::platform {

// Linux stand-in for the push service: hands out a random push token and a new one on every
// `refreshToken`, records the app's settings, and delivers messages a test or the local run
// injects to the handlers.
class LocalPushMessaging final : public PushMessaging {
 public:
  QCoro::Task<> requestPermission(PushPermissions permissions) override;
  QCoro::Task<std::optional<QString>> getApnsToken() override;
  QCoro::Task<std::optional<QString>> getToken() override;
  void setTokenRefreshHandler(TokenHandler handler) override;
  QCoro::Task<> setForegroundPresentationOptions(bool alert, bool badge, bool sound) override;
  QCoro::Task<> setAutoInitEnabled(bool enabled) override;
  void setBackgroundMessageHandler(MessageHandler handler) override;
  void setForegroundMessageHandler(MessageHandler handler) override;
  void setNotificationTappedHandler(MessageHandler handler) override;

  // Refuses the permission request, as the service does without network or entitlement.
  bool refusePermission = false;
  // Holds the answer to the permission request until `releasePermission`.
  void holdPermission();
  void releasePermission();
  // A new token for the device, announced to the refresh handler.
  void refreshToken();
  void deliverInBackground(const RemoteMessage& message) const;
  void deliverInForeground(const RemoteMessage& message) const;
  void tapNotification(const RemoteMessage& message) const;

  // The requests made so far, by name: "requestPermission", "getApnsToken", "getToken",
  // "setForegroundPresentationOptions", "setAutoInitEnabled".
  const QStringList& calls() const { return _calls; }
  const std::optional<PushPermissions>& requestedPermissions() const { return _permissions; }
  bool autoInitEnabled() const { return _autoInit; }
  bool hasTokenRefreshHandler() const { return static_cast<bool>(_onToken); }

 private:
  QStringList _calls;
  std::optional<QPromise<void>> _heldPermission;
  std::optional<PushPermissions> _permissions;
  std::optional<QString> _token;
  bool _autoInit = false;
  TokenHandler _onToken;
  MessageHandler _onBackground;
  MessageHandler _onForeground;
  MessageHandler _onTapped;
};

}  // namespace lumra::platform
