#pragma once

#include <QString>
#include <QTimer>
#include <chrono>

#include "platform/connectivity/connectivity.h"

namespace lumra::platform {

// Linux stand-in: reads the network interfaces under /sys/class/net (or `root`) and looks
// again every `interval`. An interface counts while its operstate is "up"; a wireless one is
// Wi-Fi, a "wwan" device is mobile, any other is `other`. Loopback never counts.
class SysfsConnectivity final : public Connectivity {
 public:
  explicit SysfsConnectivity(QString root = QStringLiteral("/sys/class/net"),
                             std::chrono::milliseconds interval = std::chrono::seconds(2));

  QList<ConnectionKind> current() const override;

 private:
  void poll();

  QString _root;
  QTimer _timer;
  QList<ConnectionKind> _last;
};

}  // namespace lumra::platform
