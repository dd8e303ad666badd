/*
 * Obtains the push token in a fixed series of requests to the messaging service, then installs
 * handlers that follow token refreshes and log messages. After each wait the start checks
 * `_alive`, because dispose may have run in between, and goes no further if it has. The handlers
 * keep a bare `this`, so dispose has to run before the object is destroyed.
 */
#include "features/notifications/fcm_push_ds.h"

#include <QStringList>

namespace lumra::features {

namespace {

// An absent field is logged as the word null, so each log entry keeps the same lines.
QString valueOrNull(const std::optional<QString>& value) {
  return value.value_or(QStringLiteral("null"));
}

// The map is sorted by key, so equal data gives equal text: b=2 and a=1 become {a: 1, b: 2}.
QString dataText(const std::map<QString, QString>& data) {
  QStringList pairs;
  for (const auto& [key, value] : data) pairs.append(key + QStringLiteral(": ") + value);
  return QStringLiteral("{") + pairs.join(QStringLiteral(", ")) + QStringLiteral("}");
}

// Titles and bodies stay out: they are the user's messages and the log goes to disk.
QString describe(const QString& heading, const platform::RemoteMessage& message, bool details) {
  QString text = heading + QStringLiteral("\n  Message ID: ") + valueOrNull(message.messageId) +
                 QStringLiteral("\n  Message Data: ") + dataText(message.data) +
                 QStringLiteral("\n  Message From: ") + valueOrNull(message.from);
  // Only the background handler asks for these delivery fields.
  if (details) {
    text += QStringLiteral("\n  Message Collapse Key: ") + valueOrNull(message.collapseKey) +
            QStringLiteral("\n  Message Sent Time: ") +
            (message.sentTime ? message.sentTime->toString(Qt::ISODate) : QStringLiteral("null")) +
            QStringLiteral("\n  Message TTL: ") +
            (message.ttl ? QString::number(*message.ttl) : QStringLiteral("null"));
  }
  return text + QStringLiteral("\n  ");
}

}  // namespace

FcmPushDs::FcmPushDs(core::AppLogger& logger, platform::PushMessaging& messaging)
    : _logger(logger), _messaging(messaging) {}

QCoro::Task<> FcmPushDs::initialize() {
  // Whatever was set up before a failure stays: if the presentation options fail, the token and
  // its refresh handler remain in use.
  try {
    auto started = start();
    co_await std::move(started);
  } catch (...) {
  }
}

QCoro::Task<> FcmPushDs::start() {
  // Disposed while a request was on its way: the service is no longer ours to use.
  const std::weak_ptr<const bool> alive = _alive;
  auto permission = _messaging.requestPermission({.alert = true, .badge = true, .sound = true});
  co_await std::move(permission);
  if (!alive.lock()) co_return;
  auto apnsToken = _messaging.getApnsToken();
  // The answer itself is not used, only waited for: on Apple platforms the messaging token depends
  // on the APNs token being there first.
  co_await std::move(apnsToken);
  if (!alive.lock()) co_return;
  auto token = _messaging.getToken();
  auto current = co_await std::move(token);
  if (!alive.lock()) co_return;
  _pushToken.set(std::move(current));
  // Nothing suspends between storing the token and installing this handler, so dispose cannot fall
  // between the two.
  _messaging.setTokenRefreshHandler(
      [this](const QString& refreshed) { _pushToken.set(refreshed); });
  auto presentation = _messaging.setForegroundPresentationOptions(true, true, true);
  co_await std::move(presentation);
  if (!alive.lock()) co_return;
  auto autoInit = _messaging.setAutoInitEnabled(true);
  co_await std::move(autoInit);
  if (!alive.lock()) co_return;
  // There is no further wait from here on, so the three message handlers are installed together or
  // not at all.
  _messaging.setBackgroundMessageHandler([this](const platform::RemoteMessage& message) {
    _logger.d(describe(QStringLiteral("🔥 FCM Background Message Received!"), message, true));
  });
  _messaging.setForegroundMessageHandler([this](const platform::RemoteMessage& message) {
    QString text = describe(QStringLiteral("🔥 FCM Foreground Message Received!"), message, false);
    // Only the presence of a notification part is noted, not its text.
    if (message.notification) text += QStringLiteral("Message also contained a notification");
    _logger.d(text);
  });
  _messaging.setNotificationTappedHandler([this](const platform::RemoteMessage& message) {
    _logger.d(QStringLiteral("🔥 FCM Notification Tapped!\n  Message Data: ") +
              dataText(message.data) + QStringLiteral("\n  "));
  });
}

void FcmPushDs::dispose() {
  // Dropping the flag comes first, so a start that resumes later ends at its next check and does
  // not reinstall the handlers cleared below. The token value is disposed last, when no handler
  // can set it any more.
  _alive.reset();
  _messaging.setTokenRefreshHandler({});
  _messaging.setBackgroundMessageHandler({});
  _messaging.setForegroundMessageHandler({});
  _messaging.setNotificationTappedHandler({});
  _pushToken.dispose();
}

}  // namespace lumra::features
