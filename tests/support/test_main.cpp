#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "testing/media_registry/machine_media_registry.h"

// One QApplication for the whole test binary, offscreen, so widget and event-loop tests can run.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen"
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  // Preferences written by the code under test land in this run's own folder, never in the
  // user's; Qt reads the location once, so it is set before anything can open preferences.
  QTemporaryDir config(QDir::tempPath() + "/lumra-test-config-XXXXXX");
  if (!config.isValid()) {
    std::fprintf(stderr, "No scratch folder for the preferences\n");
    return 1;
  }
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  lumra::testing::useMachineMediaRegistry();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  // Work that outlived its test, such as a read the closed database failed, ends here rather
  // than staying suspended until exit: each waiter it fails resumes in a later turn of the
  // loop, and other threads may still be ending theirs. Turns run until a short quiet.
  using Clock = std::chrono::steady_clock;
  auto* dispatcher = QCoreApplication::eventDispatcher();
  const auto end = Clock::now() + std::chrono::seconds(2);
  auto quietSince = Clock::now();
  while (Clock::now() < end && Clock::now() - quietSince < std::chrono::milliseconds(50)) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (dispatcher->processEvents(QEventLoop::AllEvents))
      quietSince = Clock::now();
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return result;
}
