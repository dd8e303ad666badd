#pragma once

#include <QString>
#include <QUrl>
#include <chrono>
#include <optional>
#include <vector>

namespace lumra::platform {

// One release in the update feed.
struct AppcastItem {
  QString title;
  QString version;
  QUrl fileUrl;
  qint64 contentLength = 0;  // 0 when the feed does not say
};

struct Appcast {
  std::vector<AppcastItem> items;
};

// The framework's six events; it calls them on the GUI thread.
class UpdaterListener {
 public:
  virtual ~UpdaterListener() = default;
  virtual void onUpdaterError(const std::optional<QString>& error) = 0;
  virtual void onUpdaterCheckingForUpdate(const std::optional<Appcast>& appcast) = 0;
  virtual void onUpdaterUpdateAvailable(const std::optional<AppcastItem>& item) = 0;
  virtual void onUpdaterUpdateNotAvailable(const std::optional<QString>& error) = 0;
  virtual void onUpdaterUpdateDownloaded(const std::optional<AppcastItem>& item) = 0;
  virtual void onUpdaterBeforeQuitForUpdate(const std::optional<AppcastItem>& item) = 0;
};

// The platform's update framework: polls an appcast feed, downloads a newer release and
// installs it when the host application restarts. Calls throw when the framework refuses them.
class UpdateFramework {
 public:
  virtual ~UpdateFramework() = default;
  virtual void addListener(UpdaterListener& listener) = 0;
  virtual void removeListener(UpdaterListener& listener) = 0;
  virtual void setFeedUrl(const QUrl& url) = 0;
  virtual void setScheduledCheckInterval(std::chrono::seconds interval) = 0;
  // Starts a check and returns; the outcome arrives as events.
  virtual void checkForUpdatesInBackground() = 0;
};

}  // namespace lumra::platform
