#include "core/utils/app_window_listener.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "support/test_support.h"

namespace lumra::core {
namespace {

TEST(AppWindowListenerTest, ReportsFocusAndCloseOfTheWindow) {
  QWidget window;
  int closed = 0;
  int focused = 0;
  AppWindowListener listener(
      window, [&] { ++closed; }, [&] { ++focused; });

  window.show();
  window.activateWindow();
  testing::waitUntil([&] { return focused == 1; });
  EXPECT_EQ(closed, 0);

  window.close();
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(focused, 1);
}

}  // namespace
}  // namespace lumra::core
