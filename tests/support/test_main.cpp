#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>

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
  // than staying suspended until exit.
  for (int round = 0; round < 3; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
  }
  return result;
}
