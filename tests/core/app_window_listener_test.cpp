#include "core/utils/app_window_listener.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "core/completer.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using namespace std::chrono_literals;

// Counts a close, which ends once `ended` completes.
QCoro::Task<> closeUntil(int& closes, Completer<> ended) {
  ++closes;
  co_await ended.wait();
}

TEST(AppWindowListenerTest, ReportsFocusAndCloseOfTheWindow) {
  QWidget window;
  int closed = 0;
  int focused = 0;
  Completer<> ended;
  ended.complete();
  AppWindowListener listener(
      window, [&] { return closeUntil(closed, ended); }, [&] { ++focused; });

  window.show();
  window.activateWindow();
  testing::waitUntil([&] { return focused == 1; });
  EXPECT_EQ(closed, 0);

  window.close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(focused, 1);
  testing::waitUntil([&] { return window.isHidden(); });
}

// Whatever asks the app to quit, the window goes at once and the app quits only when the close
// has ended, or its time is up: a browser the modules started must not outlive the process.
TEST(AppWindowListenerTest, TheAppQuitsOnlyOnceTheCloseHasEndedOrItsTimeIsUp) {
  struct Case {
    const char* name;
    std::function<void(QWidget&)> askToQuit;
    bool closeEnds;
  };
  const Case cases[] = {
      {"window closed twice",
       [](QWidget& window) {
         window.close();
         window.close();
       },
       true},
      {"the system quits the app",
       [](QWidget&) { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); }, true},
      {"a close that never ends", [](QWidget& window) { window.close(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QWidget window;
    window.show();
    int closes = 0;
    Completer<> ended;
    AppWindowListener listener(
        window, [&] { return closeUntil(closes, ended); }, [] {}, c.closeEnds ? 30s : 200ms);

    bool endedBeforeQuit = false;
    QTimer ending;
    QObject::connect(&ending, &QTimer::timeout, [&] {
      if (!window.isHidden()) return;
      ending.stop();
      if (!c.closeEnds) return;
      endedBeforeQuit = true;
      ended.complete();
    });
    ending.start(5ms);
    QTimer::singleShot(0, &window, [&] { c.askToQuit(window); });

    EXPECT_EQ(testing::execUntilQuit(), 0);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(window.isHidden());
    EXPECT_EQ(endedBeforeQuit, c.closeEnds);
    ended.complete();
  }
}

}  // namespace
}  // namespace lumra::core
