/*
 * Exercises MainWindow over a recorded window chrome, which keeps the calls it gets so that a test
 * can compare them. The window tests build the chrome before the window that is given it, then let
 * the event loop run until the state they want is reached. The last test covers where QSettings
 * puts the app's preferences.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

#include "app/lumra_application.h"

#include "support/test_support.h"

namespace lumra::app {
namespace {

using platform::RecordedWindowChrome;

TEST(MainWindowTest, PreparesTheWindowAndShowsItOnceTheLoopRuns) {
  RecordedWindowChrome chrome;
  MainWindow window(chrome);
  window.showWhenReady();
  EXPECT_EQ(window.windowTitle(), "Lumra");
  EXPECT_EQ(window.size(), QSize(1200, 800));
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(0x0A, 0x0A, 0x0A));
  // Showing is left to the event loop, so the window is still hidden straight after the call.
  EXPECT_FALSE(window.isVisible());

  testing::waitUntil([&] { return window.isVisible(); });
  EXPECT_EQ(chrome.calls(), (std::vector<RecordedWindowChrome::Call>{
                                {"hideTitleBar", {}},
                                {"move close", {20, 23}},
                                {"move minimise", {40, 23}},
                                {"move zoom", {60, 23}},
                                {"visibleOnAllWorkspaces 0 0", {}},
                            }));
}

TEST(MainWindowTest, KeepsItsMinimumSizeCarriesTheIconAndCtrlQClosesIt) {
  RecordedWindowChrome chrome;
  MainWindow window(chrome);
  window.showWhenReady();
  testing::waitUntil([&] { return window.isVisible(); });
  EXPECT_FALSE(window.windowIcon().isNull());
  // Smaller than the minimum on both sides, so the resize is held at exactly kMinimumSize.
  window.resize(480, 360);
  EXPECT_EQ(window.size(), MainWindow::kMinimumSize);

  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(window.windowHandle(), Qt::Key_Q, Qt::ControlModifier);
  testing::waitUntil([&] { return !window.isVisible(); });
}

TEST(MainWindowTest, BroughtToTheFrontItShowsAndTakesTheFocusFromAnotherWindow) {
  RecordedWindowChrome chrome;
  MainWindow window(chrome);
  platform::WindowFocus& focus = window;
  // Another window holds the focus first; otherwise gaining it would prove nothing.
  QWidget other;
  other.show();
  other.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));

  focus.bringToFront();
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

TEST(LumraApplicationTest, PreferencesLandUnderTheAppsOwnName) {
  // The names are process-wide, so they are put back before the check; QSettings takes them when
  // it is constructed.
  const QString organization = QCoreApplication::organizationName();
  const QString name = QCoreApplication::applicationName();
  LumraApplication::nameApplication();
  const QString file = QSettings().fileName();
  QCoreApplication::setOrganizationName(organization);
  QCoreApplication::setApplicationName(name);
  EXPECT_TRUE(file.endsWith("/Lumra/Lumra.conf")) << file.toStdString();
}

}  // namespace
}  // namespace lumra::app
