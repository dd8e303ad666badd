#include <gtest/gtest.h>

#include <QWidget>
#include <thread>

#include "core/errors.h"
#include "support/app_scopes.h"
#include "support/test_support.h"
#include "telegram/engine/l.h"

namespace lumra::telegram {
namespace {

using namespace std::chrono_literals;

// The app's real base scope over a temporary support folder, its log as the engine reaches it.
class AppScopesTest : public ::testing::Test {
 protected:
  testing::AppScopes scopes;
};

TEST_F(AppScopesTest, AnEngineErrorOnTheGuiThreadIsAnEntryWithItsErrorAndStackTrace) {
  scopes.writeEnv("SECURE_STORAGE_PASSWORD=dev\n");
  auto scope = scopes.makeBase();
  QWidget context;
  scope->init(&context);
  // The real scope takes seconds to start on a loaded machine.
  testing::waitUntil([&] { return scope->completed().value(); }, 60s);
  const auto failure = std::make_exception_ptr(core::StateError("Connection closed by TDLib"));

  std::thread([&] { L::e("TdlibClient-C2 Failed on its own thread", failure); }).join();
  L::e("TdlibClient-C1 Failed", failure);

  const QStringList entries = scope->cachedOutput.entries().filter("TdlibClient-C");
  ASSERT_EQ(entries.size(), 1);
  const QString& entry = entries.front();
  EXPECT_TRUE(entry.contains("│ Connection closed by TDLib")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("├┄┄┄┄┄┄┄┄┄")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("│ #0   ")) << entry.toStdString();
  EXPECT_TRUE(entry.contains("│ ⛔ TdlibClient-C1 Failed")) << entry.toStdString();
  scope->dispose();
}

}  // namespace
}  // namespace lumra::telegram
