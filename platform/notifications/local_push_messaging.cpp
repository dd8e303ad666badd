/*
 * Plays the push service inside the process. App requests are logged by name and answered at once,
 * apart from a permission request that is being held, while the injecting methods pass a message
 * straight to the handler stored for that case. The token is shared state: the first `getToken`
 * makes it and `refreshToken` replaces it. Handlers run on the caller's stack, and a message that
 * finds no handler is dropped, not queued. `holdPermission` has to come before the request it
 * should delay.
 */
#include "platform/notifications/local_push_messaging.h"

#include <QCoroFuture>
#include <QUuid>
#include <stdexcept>

namespace lumra::platform {

namespace {
QString newToken() {
  return QUuid::createUuid().toString(QUuid::Id128);
}
}  // namespace

QCoro::Task<> LocalPushMessaging::requestPermission(PushPermissions permissions) {
  _calls.append("requestPermission");
  _permissions = permissions;
  // Call and permissions are recorded before this wait, so a test can inspect them while the
  // answer is held. `refusePermission` is read after it and may still be changed during the hold.
  if (_heldPermission) co_await _heldPermission->future();
  if (refusePermission) throw std::runtime_error("Push permission refused");
}

QCoro::Task<std::optional<QString>> LocalPushMessaging::getApnsToken() {
  _calls.append("getApnsToken");
  co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> LocalPushMessaging::getToken() {
  _calls.append("getToken");
  if (!_token) _token = newToken();
  co_return std::optional<QString>(_token);  // a copy: co_return would move the member out
}

void LocalPushMessaging::setTokenRefreshHandler(TokenHandler handler) {
  _onToken = std::move(handler);
}

QCoro::Task<> LocalPushMessaging::setForegroundPresentationOptions(bool, bool, bool) {
  _calls.append("setForegroundPresentationOptions");
  co_return;
}

QCoro::Task<> LocalPushMessaging::setAutoInitEnabled(bool enabled) {
  _calls.append("setAutoInitEnabled");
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

void LocalPushMessaging::holdPermission() {
  _heldPermission.emplace();
  _heldPermission->start();
}

void LocalPushMessaging::releasePermission() {
  if (_heldPermission) _heldPermission->finish();
}

void LocalPushMessaging::refreshToken() {
  _token = newToken();
  // The new token is stored first, so a handler that calls `getToken` already receives it.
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
