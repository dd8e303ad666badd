#include "app/main_window.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace lumra::app
