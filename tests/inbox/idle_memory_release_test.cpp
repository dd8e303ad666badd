#include "inbox/chats/idle_memory_release.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <vector>

#include "tests/support/test_support.h"

namespace lumra::inbox {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// Changes that keep coming hold the release back: it runs only once the changes have paused
// for about the quiet period (a coarse timer may fire a little early; the changes come every
// few milliseconds), and a change after them runs it again.
TEST(IdleMemoryReleaseTest, RunsOnlyAfterAQuietPeriod) {
  constexpr qint64 kQuietMs = 100;
  QElapsedTimer clock;
  clock.start();
  qint64 lastChange = 0;
  std::vector<qint64> quietBefore;
  IdleMemoryRelease release([&] { quietBefore.push_back(clock.elapsed() - lastChange); },
                            std::chrono::milliseconds(kQuietMs));
  const auto change = [&] {
    lastChange = clock.elapsed();
    release.changed();
  };
  while (clock.elapsed() < 3 * kQuietMs) {
    change();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  change();
  const std::size_t before = quietBefore.size();
  waitUntil([&] { return quietBefore.size() == before + 1; });
  for (const qint64 quiet : quietBefore) EXPECT_GE(quiet, kQuietMs / 2);
}

}  // namespace
}  // namespace lumra::inbox
