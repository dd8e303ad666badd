#include "platform/notifications/local_push_messaging.h"

#include <QUuid>
#include <stdexcept>

namespace lumra::platform {

namespace {
QString newToken() {
  return QUuid::createUuid().toString(QUuid::Id128);
}
}  // namespace

QCoro::Task<> LocalPushMessaging::requestPermission(PushPermissions permissions) {
  _permissions = permissions;
  if (refusePermission) throw std::runtime_error("Push permission refused");
  co_return;
}

QCoro::Task<std::optional<QString>> LocalPushMessaging::getApnsToken() {
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> LocalPushMessaging::getToken() {
  if (!_token) _token = newToken();
  co_return _token;
}

void LocalPushMessaging::setTokenRefreshHandler(TokenHandler handler) {
  _onToken = std::move(handler);
}

QCoro::Task<> LocalPushMessaging::setForegroundPresentationOptions(bool, bool, bool) {
  co_return;
}

QCoro::Task<> LocalPushMessaging::setAutoInitEnabled(bool enabled) {
  _autoInit = enabled;
  co_return;
}

void LocalPushMessaging::setBackgroundMessageHandler(MessageHandler handler) {
  _onBackground = std::move(handler);
}

void LocalPushMessaging::setForegroundMessageHandler(MessageHandler handler) {
  _onForeground = std::move(handler);
}

void LocalPushMessaging::setNotificationTappedHandler(MessageHandler handler) {
  _onTapped = std::move(handler);
}

void LocalPushMessaging::refreshToken() {
  _token = newToken();
  if (_onToken) _onToken(*_token);
}

void LocalPushMessaging::deliverInBackground(const RemoteMessage& message) const {
  if (_onBackground) _onBackground(message);
}

void LocalPushMessaging::deliverInForeground(const RemoteMessage& message) const {
  if (_onForeground) _onForeground(message);
}

void LocalPushMessaging::tapNotification(const RemoteMessage& message) const {
  if (_onTapped) _onTapped(message);
}

}  // namespace lumra::platform
