#include "test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace lumra::testing {
namespace {

// One turn of the event loop the app's exec() would run. processEvents alone never deletes what
// the test body itself handed to deleteLater (a route left by a navigate() of the test), which
// the app's loop deletes at its next turn.
void spin(QEventLoop::ProcessEventsFlags flags) {
  QCoreApplication::processEvents(flags, 5);
  QCoreApplication::sendPostedEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Sanitized code runs several times slower; a bound for a hang stretches with it.
constexpr int kWaitScale = LUMRA_WAIT_SCALE;

}  // namespace

void waitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > deadline.count() * kWaitScale) throw DeadlineExceeded();
    spin(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void pumpEvents(std::chrono::milliseconds duration) {
  QElapsedTimer clock;
  clock.start();
  do {
    spin(QEventLoop::AllEvents);
  } while (clock.elapsed() < duration.count());
}

int execUntilQuit(std::chrono::milliseconds deadline) {
  bool late = false;
  QTimer limit;
  limit.setSingleShot(true);
  QObject::connect(&limit, &QTimer::timeout, [&] {
    late = true;
    QCoreApplication::exit(1);
  });
  limit.start(deadline * kWaitScale);
  const int code = QCoreApplication::exec();
  if (late) throw DeadlineExceeded();
  return code;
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
