#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace lumra::testing {

void waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > deadline.count()) throw DeadlineExceeded();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    QCoreApplication::sendPostedEvents();
  }
}

void pumpEvents(std::chrono::milliseconds duration) {
  QElapsedTimer clock;
  clock.start();
  do {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::sendPostedEvents();
  } while (clock.elapsed() < duration.count());
}

QString sharedDataPath(const QString& relative) {
  QString root = qEnvironmentVariable("LUMRA_SHARED");
  if (root.isEmpty()) root = QStringLiteral(LUMRA_SOURCE_DIR "/../shared");
  return QDir(root).filePath(relative);
}

QString sourcePath(const QString& relative) {
  return QDir(QStringLiteral(LUMRA_SOURCE_DIR)).filePath(relative);
}

}  // namespace lumra::testing
