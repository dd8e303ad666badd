/*
 * Checks a feed for a release newer than the running version and tells the listeners how far it
 * got. A check starts on a direct call or from the timer, and one runs at a time. It downloads and
 * parses the feed, picks the newest release, downloads its file and compares the size with the
 * announced length; the bytes are counted, not stored. Failures inside the check arrive as an
 * error event, whereas wrong settings throw at the caller.
 */
#include "platform/appcast_update_framework.h"

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <algorithm>
#include <stdexcept>

#include "platform/appcast.h"

namespace lumra::platform {

namespace {

// Newest release above `running`, if any; "1.2.0" and "1.2" are the same version.
std::optional<AppcastItem> newestAbove(const Appcast& appcast, const QVersionNumber& running) {
  std::optional<AppcastItem> best;
  // Starting from the running version lets one comparison serve both conditions. Running 1.2 with
  // releases 1.2.0, 1.4 and 1.3: the first normalizes to 1.2 and is not above, 1.4 is taken, 1.3
  // is below it.
  QVersionNumber bestVersion = running.normalized();
  for (const auto& item : appcast.items) {
    const auto version = QVersionNumber::fromString(item.version).normalized();
    if (QVersionNumber::compare(version, bestVersion) > 0) {
      best = item;
      bestVersion = version;
    }
  }
  return best;
}

}  // namespace

AppcastUpdateFramework::AppcastUpdateFramework(QNetworkAccessManager& network,
                                               QVersionNumber runningVersion)
    : _network(network), _runningVersion(std::move(runningVersion)) {
  QObject::connect(&_schedule, &QTimer::timeout, &_context,
                   [this] { checkForUpdatesInBackground(); });
}

void AppcastUpdateFramework::addListener(UpdaterListener& listener) {
  _listeners.push_back(&listener);
}

void AppcastUpdateFramework::removeListener(UpdaterListener& listener) {
  std::erase(_listeners, &listener);
}

void AppcastUpdateFramework::setFeedUrl(const QUrl& url) {
  if (!url.isValid() || url.isRelative()) {
    throw std::invalid_argument("Invalid feed address: " + url.toString().toStdString());
  }
  _feedUrl = url;
}

void AppcastUpdateFramework::setScheduledCheckInterval(std::chrono::seconds interval) {
  if (interval.count() <= 0) throw std::invalid_argument("The check interval must be positive");
  // Starting a running timer begins a new full interval, and the first check comes only after it
  // has passed.
  _schedule.start(interval);
}

void AppcastUpdateFramework::checkForUpdatesInBackground() {
  // The address has to be set before scheduled checks fall due as well, since the timer comes
  // through here.
  if (_feedUrl.isEmpty()) throw std::logic_error("No feed address set");
  if (_checking) return;
  check();  // reports its own failures as events
}

template <typename Event, typename... Args>
void AppcastUpdateFramework::emitEvent(Event event, const Args&... args) {
  const auto listeners = _listeners;  // a listener may remove itself
  for (auto* listener : listeners) (listener->*event)(args...);
}

QCoro::Task<> AppcastUpdateFramework::check() {
  // Lives in the coroutine's own frame, so after each wait it can tell whether the framework was
  // destroyed meanwhile, before a member is touched.
  QPointer<QObject> alive = &_context;
  _checking = true;
  std::optional<QString> failure;
  try {
    QNetworkRequest feedRequest(_feedUrl);
    feedRequest.setTransferTimeout(int(std::chrono::milliseconds(kTransferTimeout).count()));
    QNetworkReply* feedReply = _network.get(feedRequest);
    co_await feedReply;
    // Deletion waits for the event loop, so the reply can still be read below; asking for it here
    // also covers the early return.
    feedReply->deleteLater();
    if (!alive) co_return;
    if (feedReply->error() != QNetworkReply::NoError) {
      throw std::runtime_error("Feed download failed: " + feedReply->errorString().toStdString());
    }
    const Appcast appcast = parseAppcast(feedReply->readAll());
    emitEvent(&UpdaterListener::onUpdaterCheckingForUpdate, std::optional(appcast));

    const auto update = newestAbove(appcast, _runningVersion);
    if (!update) {
      emitEvent(&UpdaterListener::onUpdaterUpdateNotAvailable,
                std::optional(QStringLiteral("Version %1 is the newest version available")
                                  .arg(_runningVersion.toString())));
    } else {
      emitEvent(&UpdaterListener::onUpdaterUpdateAvailable, update);
      QNetworkRequest fileRequest(update->fileUrl);
      fileRequest.setTransferTimeout(int(std::chrono::milliseconds(kTransferTimeout).count()));
      QNetworkReply* fileReply = _network.get(fileRequest);
      co_await fileReply;
      fileReply->deleteLater();
      if (!alive) co_return;
      if (fileReply->error() != QNetworkReply::NoError) {
        throw std::runtime_error("Update download failed: " +
                                 fileReply->errorString().toStdString());
      }
      const qint64 size = fileReply->readAll().size();
      // A missing or unreadable length is 0 and skips the comparison. With 1000 announced and 998
      // received the check fails.
      if (update->contentLength > 0 && size != update->contentLength) {
        throw std::runtime_error("Update download has " + std::to_string(size) +
                                 " bytes instead of " + std::to_string(update->contentLength));
      }
      emitEvent(&UpdaterListener::onUpdaterUpdateDownloaded, update);
      emitEvent(&UpdaterListener::onUpdaterBeforeQuitForUpdate, update);
    }
  } catch (const std::exception& error) {
    failure = QString::fromStdString(error.what());
  }
  if (!alive) co_return;
  // Cleared before the error event, so a listener may start a new check from its handler.
  _checking = false;
  if (failure) emitEvent(&UpdaterListener::onUpdaterError, failure);
}

}  // namespace lumra::platform
