/*
 * Feeds a DatabaseChangeDetector sequences of file times and checks after each poll whether it
 * reports a change, then checks that DatabaseFileTimes reads such times from files on disk. The
 * detector remembers times between polls, so a row's expected answer depends on the rows before
 * it.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>

#include "imessage/db_queries/database_change_detector.h"
#include "support/test_support.h"

namespace lumra::imessage {
namespace {

using std::chrono::nanoseconds;
constexpr std::int64_t kMs = 1'000'000;
// About 1.7e18 nanoseconds, which leaves room below the 64-bit limit of about 9.2e18 for the
// offsets added to it.
constexpr std::int64_t kBase = 1'700'000'000'000 * kMs;

struct Poll {
  std::optional<std::int64_t> main;  // nanoseconds after kBase
  std::optional<std::int64_t> log;
  bool reported;
};

// Each sequence gets a fresh detector, so its first poll has nothing to compare with.
void runPolls(const char* name, const std::vector<Poll>& polls) {
  SCOPED_TRACE(name);
  DatabaseChangeDetector detector;
  for (std::size_t i = 0; i < polls.size(); ++i) {
    const auto& poll = polls[i];
    DatabaseFileTimes times;
    if (poll.main) times.main = nanoseconds(kBase + *poll.main);
    if (poll.log) times.log = nanoseconds(kBase + *poll.log);
    EXPECT_EQ(detector.check(times), poll.reported) << "poll " << i;
  }
}

TEST(DatabaseChangeDetector, ReportsMovesOfMoreThan25WholeMilliseconds) {
  const auto none = std::nullopt;
  runPolls("first poll only stores", {{0, none, false}, {0, none, false}});
  runPolls("26 ms forward", {{0, none, false}, {26 * kMs, none, true}, {26 * kMs, none, false}});
  runPolls("25 ms is not enough", {{0, none, false}, {25 * kMs, none, false}});
  // One nanosecond short of 26 ms is cut to 25 whole milliseconds, which is not more than 25.
  runPolls("fractions are cut off", {{0, none, false}, {26 * kMs - 1, none, false}});
  runPolls("backwards counts", {{0, none, false}, {-26 * kMs, none, true}});
  // 20 is measured from 0 and 40 also from 0, which reports and stores 40; 60 is then only 20
  // away, 67 is 27 away.
  runPolls("compared with the last report, not the last poll",
           {{0, none, false},
            {20 * kMs, none, false},
            {40 * kMs, none, true},
            {60 * kMs, none, false},
            {67 * kMs, none, true}});
  runPolls("an unreadable database is no change and stores nothing",
           {{none, none, false}, {0, none, false}, {none, none, false}, {26 * kMs, none, true}});
}

TEST(DatabaseChangeDetector, FollowsTheWriteAheadLog) {
  const auto none = std::nullopt;
  runPolls("a log-only change is reported", {{0, 0, false}, {0, 26 * kMs, true}});
  runPolls("the log's deletion alone is not",
           {{0, 0, false}, {0, none, false}, {0, none, false}});
  runPolls("a log appearing after the start only stores",
           {{0, none, false}, {0, 0, false}, {0, 26 * kMs, true}});
  // The report at 30 ms forgets the log's old time, so 500 is stored without a report although it
  // is far from 0; 530 is then 30 ms past it.
  runPolls("a log re-created after a report made in its absence only stores",
           {{0, 0, false},
            {30 * kMs, none, true},
            {30 * kMs, 500 * kMs, false},
            {30 * kMs, 530 * kMs, true}});
}

TEST(DatabaseFileTimes, ReadsBothFilesWithNanosecondPrecision) {
  testing::TempDir dir;
  const auto database = dir.fsPath() / "chat.db";
  QFile(QString::fromStdString(database.string())).open(QIODevice::WriteOnly);
  // The digits run down to single nanoseconds, so any coarser rounding would break the equality
  // below.
  const std::filesystem::file_time_type time{nanoseconds(kBase + 123'456'789)};
  std::filesystem::last_write_time(database, time);

  auto times = DatabaseFileTimes::read(database);
  EXPECT_EQ(times.main, nanoseconds(kBase + 123'456'789));
  EXPECT_FALSE(times.log);

  auto log = database;
  // Appends to the file name itself, giving chat.db-wal; the / operator would name a file inside a
  // directory.
  log += "-wal";
  QFile(QString::fromStdString(log.string())).open(QIODevice::WriteOnly);
  EXPECT_TRUE(DatabaseFileTimes::read(database).log);
  EXPECT_FALSE(DatabaseFileTimes::read(dir.fsPath() / "missing.db").main);
}

}  // namespace
}  // namespace lumra::imessage
