/*
 * Takes an exclusive `flock` on a file in the folder and keeps the descriptor open for as long as
 * the returned object lives. A caller sees null when the lock was not obtained, and an object
 * holding -1 when the file could not be opened.
 */
#include "platform/process/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QLoggingCategory>
#include <QThread>
#include <cerrno>
#include <cstring>

namespace lumra::platform {

namespace {

Q_LOGGING_CATEGORY(lcInstanceLock, "lumra.platform.instance_lock")

constexpr char kFileName[] = ".lock";
// How often a waiting start looks again; nothing tells it when the holder ends.
constexpr std::chrono::milliseconds kRetryInterval{100};

}  // namespace

std::unique_ptr<InstanceLock> InstanceLock::acquire(const QString& folder,
                                                    std::chrono::milliseconds wait) {
  const auto path = QDir(folder).filePath(QString::fromLatin1(kFileName));
  const int fd = QDir().mkpath(folder)
                     ? ::open(path.toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)
                     : -1;
  if (fd < 0) {
    // The folder's own users then report what is wrong with it.
    qCWarning(lcInstanceLock).noquote()
        << "cannot mark" << folder << "in use:" << std::strerror(errno);
    return std::unique_ptr<InstanceLock>(new InstanceLock(-1));
  }
  const QDeadlineTimer deadline(wait);
  // With no wait the deadline has already passed, so there is a single try. A wait of 250 ms tries
  // at about 0, 100, 200 and 300 ms, then gives up.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || deadline.hasExpired()) {
      ::close(fd);
      return nullptr;
    }
    QThread::msleep(kRetryInterval.count());
  }
  return std::unique_ptr<InstanceLock>(new InstanceLock(fd));
}

InstanceLock::~InstanceLock() {
  // Closing releases the lock; the file itself stays in the folder.
  if (_fd >= 0) ::close(_fd);
}

}  // namespace lumra::platform
