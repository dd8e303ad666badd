#pragma once

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QVersionNumber>
#include <vector>

#include "platform/update_framework.h"

namespace lumra::platform {

// Linux stand-in of the update framework: reads the appcast over HTTP, picks the newest
// release above the running version, downloads its file (checking the announced length) and
// reports it ready to install at restart. It installs nothing. Checks repeat at the scheduled
// interval until it is destroyed; a check asked for while one runs is dropped.
class AppcastUpdateFramework final : public UpdateFramework {
 public:
  static constexpr std::chrono::seconds kTransferTimeout{10};

  AppcastUpdateFramework(QNetworkAccessManager& network, QVersionNumber runningVersion);

  void addListener(UpdaterListener& listener) override;
  void removeListener(UpdaterListener& listener) override;
  void setFeedUrl(const QUrl& url) override;
  void setScheduledCheckInterval(std::chrono::seconds interval) override;
  void checkForUpdatesInBackground() override;

  bool scheduled() const { return _schedule.isActive(); }

 private:
  QCoro::Task<> check();
  template <typename Event, typename... Args>
  void emitEvent(Event event, const Args&... args);

  QNetworkAccessManager& _network;
  QVersionNumber _runningVersion;
  QUrl _feedUrl;
  std::vector<UpdaterListener*> _listeners;
  QTimer _schedule;
  bool _checking = false;
  QObject _context;  // tells a running check that the framework is gone
};

}  // namespace lumra::platform
