/*
 * Turns a directory of network interfaces into a sorted list of distinct connection kinds. A timer
 * drives poll(), which compares a fresh current() with the last list and emits only on a
 * difference. Calling current() directly reads the files anew and leaves the remembered list
 * alone.
 */
#include "platform/connectivity/sysfs_connectivity.h"

#include <QDir>
#include <QFile>
#include <algorithm>

namespace lumra::platform {

namespace {
QByteArray readFile(const QString& path) {
  QFile file(path);
  // An unreadable file reads as empty, so an interface that vanishes after the listing does not
  // count as "up".
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ConnectionKind kindOf(const QDir& interface) {
  if (interface.exists(QStringLiteral("wireless")) || interface.exists(QStringLiteral("phy80211")))
    return ConnectionKind::wifi;
  const auto uevent = readFile(interface.filePath(QStringLiteral("uevent")));
  if (uevent.split('\n').contains(QByteArrayLiteral("DEVTYPE=wwan"))) return ConnectionKind::mobile;
  return ConnectionKind::other;
}
}  // namespace

SysfsConnectivity::SysfsConnectivity(QString root, std::chrono::milliseconds interval)
    : _root(std::move(root)) {
  // Taken before the timer starts, so the first tick reports only what changed since construction.
  _last = current();
  connect(&_timer, &QTimer::timeout, this, &SysfsConnectivity::poll);
  _timer.start(interval);
}

QList<ConnectionKind> SysfsConnectivity::current() const {
  QList<ConnectionKind> kinds;
  const QDir root(_root);
  for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (name == QLatin1String("lo")) continue;
    const QDir interface(root.filePath(name));
    if (readFile(interface.filePath(QStringLiteral("operstate"))).trimmed() != "up") continue;
    const auto kind = kindOf(interface);
    if (!kinds.contains(kind)) kinds << kind;
  }
  if (kinds.isEmpty()) return {ConnectionKind::none};
  // Sorted by enum order, so the comparison in poll() does not depend on directory order: eth0 and
  // wlan0 both up give {wifi, other} either way.
  std::sort(kinds.begin(), kinds.end());
  return kinds;
}

void SysfsConnectivity::poll() {
  auto now = current();
  if (now == _last) return;
  _last = std::move(now);
  emit changed(_last);
}

}  // namespace lumra::platform
