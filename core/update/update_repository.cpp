/*
 * Connects the platform's update framework to the app's log and to the updateAvailable flag. init
 * registers the listener and starts the checks; from then on the framework's events arrive at the
 * listener, which logs them and raises the flag on the last step before an update's quit.
 * updateAndRestart is separate from that path and only sends the restart request over the method
 * channel.
 */
#include "core/update/update_repository.h"

namespace lumra::core {

namespace {

// The text form of an absent value in the entries.
const QString kNothing = QStringLiteral("null");

// `text` runs only when there is a value, so the callers' lambdas need no check of their own.
template <typename T, typename Fn>
QString textOr(const std::optional<T>& value, Fn text) {
  return value ? text(*value) : kNothing;
}

QString itemTitle(const std::optional<platform::AppcastItem>& item) {
  return textOr(item, [](const platform::AppcastItem& i) { return i.title; });
}

QString errorText(const std::optional<QString>& error) {
  return error.value_or(kNothing);
}

}  // namespace

// One info entry per framework event; the ready callback turns the update button on.
class UpdateRepository::AppUpdateListener final : public platform::UpdaterListener {
 public:
  AppUpdateListener(AppLogger& logger, std::function<void()> onReady)
      : _logger(logger), _onReady(std::move(onReady)) {}

  void onUpdaterError(const std::optional<QString>& error) override {
    _logger.i(QStringLiteral("onUpdaterError: ") + errorText(error));
  }
  void onUpdaterCheckingForUpdate(const std::optional<platform::Appcast>& appcast) override {
    // A feed with three items logs "onUpdaterCheckingForUpdate: 3", an absent one
    // "onUpdaterCheckingForUpdate: null".
    _logger.i(QStringLiteral("onUpdaterCheckingForUpdate: ") +
              textOr(appcast,
                     [](const platform::Appcast& a) { return QString::number(a.items.size()); }));
  }
  void onUpdaterUpdateAvailable(const std::optional<platform::AppcastItem>& item) override {
    _logger.i(QStringLiteral("onUpdaterUpdateAvailable: ") + itemTitle(item));
  }
  void onUpdaterUpdateNotAvailable(const std::optional<QString>& error) override {
    _logger.i(QStringLiteral("onUpdaterUpdateNotAvailable: ") + errorText(error));
  }
  void onUpdaterUpdateDownloaded(const std::optional<platform::AppcastItem>& item) override {
    _logger.i(QStringLiteral("onUpdaterUpdateDownloaded: ") + itemTitle(item));
  }
  void onUpdaterBeforeQuitForUpdate(const std::optional<platform::AppcastItem>& item) override {
    _logger.i(QStringLiteral("onUpdaterBeforeQuitForUpdate: ") + itemTitle(item));
    // Readiness is signalled here and not on the downloaded event, which is only logged.
    _onReady();
  }

 private:
  AppLogger& _logger;
  std::function<void()> _onReady;
};

// kFeedPath starts with a slash, so resolving it replaces whatever path feedHost has: a host given
// with the path "/files/" still yields "/appcast.xml". The listener's callback captures `this`, so
// the listener must not be called once the repository is gone.
UpdateRepository::UpdateRepository(AppLogger& logger, platform::UpdateFramework& framework,
                                   ChannelMessenger& messenger, QUrl feedHost)
    : _logger(logger),
      _framework(framework),
      _restartChannel(kRestartChannel, messenger),
      _feedUrl(feedHost.resolved(QUrl(QString::fromLatin1(kFeedPath)))),
      _listener(
          std::make_unique<AppUpdateListener>(logger, [this] { _updateAvailable.set(true); })) {}

UpdateRepository::~UpdateRepository() {
  // The framework was given a reference to the listener, so it is taken off the framework before
  // the _listener member frees it.
  _framework.removeListener(*_listener);
}

void UpdateRepository::init() {
  try {
    // The order matters: the listener is in place before the check that it should hear about, and
    // the feed is set before it is read. If a step throws, the later ones are skipped, while a
    // listener already added stays registered until the destructor.
    _framework.addListener(*_listener);
    _framework.setFeedUrl(_feedUrl);
    _framework.setScheduledCheckInterval(kCheckInterval);
    _framework.checkForUpdatesInBackground();
  } catch (...) {
    _logger.e(QStringLiteral("Error while checking for updates"), std::current_exception());
  }
}

QCoro::Task<> UpdateRepository::updateAndRestart() {
  AppLogger& logger = _logger;  // outlives this repository; `this` may not after the wait
  try {
    co_await _restartChannel.invokeMethod(kRestartMethod);
  } catch (...) {
    // The failure ends here, so whoever awaits this task sees it finish normally.
    logger.e(QStringLiteral("Error while restarting"), std::current_exception());
  }
}

}  // namespace lumra::core
