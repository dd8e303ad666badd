#include "core/utils/file_updates_listener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>

#include "core/uncaught_errors.h"
#include "support/test_support.h"
#include "testing/manual_clock/manual_clock.h"

namespace lumra::core {
namespace {

using namespace std::chrono_literals;

void setModificationTime(const QString& path, Clock::TimePoint time) {
  const auto since = time.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  const timespec at{seconds.count(),
                    static_cast<long>(std::chrono::nanoseconds(since - seconds).count())};
  const timespec times[2] = {at, at};
  ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Real files whose modification times the test sets; a manual clock fires the polls.
class FileUpdatesListenerTest : public ::testing::Test {
 protected:
  FileUpdatesListenerTest() {
    QFile file(database);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  }

  // One poll, then every event it queued has been delivered.
  void poll() {
    clock.advance(FileUpdatesListener::kInterval);
    testing::pumpEvents();
  }

  testing::TempDir dir;
  QString database = dir.file("app_local_sqlite.db");
  QString wal = database + "-wal";
  Clock::TimePoint start = std::chrono::system_clock::now();
  testing::ManualClock clock{start};
};

TEST_F(FileUpdatesListenerTest, ReportsOnlyMovesOfMoreThan100Ms) {
  const auto written = start - 1h;
  setModificationTime(database, written);
  FileUpdatesListener listener({database}, clock);
  int events = 0;
  auto subscription = listener.updates().listen([&](std::monostate) { ++events; });
  listener.start();

  poll();  // the first poll sees the file's time, far from the start time
  EXPECT_EQ(events, 1);
  poll();
  EXPECT_EQ(events, 1);

  setModificationTime(database, written + 100ms);  // not more than 100 ms: not reported...
  poll();
  EXPECT_EQ(events, 1);
  setModificationTime(database, written + 101ms);  // ...and the stored time did not move
  poll();
  EXPECT_EQ(events, 2);
  setModificationTime(database, written + 101ms - 100ms);
  poll();
  EXPECT_EQ(events, 2);
}

TEST_F(FileUpdatesListenerTest, OneEventPerPollAndAMissingFileHidesNoChange) {
  std::vector<std::string> uncaught;
  setUncaughtErrorHandler(
      [&](const std::string& context, std::exception_ptr) { uncaught.push_back(context); });
  setModificationTime(database, start - 1h);
  FileUpdatesListener listener({database, wal}, clock);
  int events = 0;
  auto subscription = listener.updates().listen([&](std::monostate) { ++events; });
  listener.start();

  poll();  // the "-wal" does not exist yet
  EXPECT_EQ(events, 1);
  EXPECT_EQ(uncaught.size(), 1u);

  QFile(wal).open(QIODevice::WriteOnly);
  setModificationTime(wal, start + 1s);
  setModificationTime(database, start + 1s);
  poll();
  EXPECT_EQ(events, 2);  // two files moved, one event
  setUncaughtErrorHandler({});
}

TEST_F(FileUpdatesListenerTest, DisposeStopsPolling) {
  FileUpdatesListener listener({database}, clock);
  int events = 0;
  auto subscription = listener.updates().listen([&](std::monostate) { ++events; });
  listener.start();
  EXPECT_EQ(clock.activeTimers(), 1);

  listener.dispose();
  EXPECT_EQ(clock.activeTimers(), 0);
  setModificationTime(database, start + 1h);
  poll();
  EXPECT_EQ(events, 0);
}

}  // namespace
}  // namespace lumra::core
