/*
 * Checks logging from a call on the logger to its three outputs: the console callback, the
 * CachedOutput list and the files in a log folder. The fixture gives each test its own folder,
 * cache and console list, plus a manual clock set to a fixed local time, so file names and
 * rotations can be compared exactly. Entries logged before init are dropped; one test calls
 * setLogger instead, with a path whose writes fail. Others feed the logger through uncaught error
 * hooks or Qt's log messages, or call the entry formatter alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <stdexcept>
#include <thread>

#include "core/errors.h"
#include "core/logging/app_logger_impl.h"
#include "core/logging/log_categories.h"
#include "core/logging/qt_log_bridge.h"
#include "core/logging/uncaught_error_hooks.h"
#include "core/uncaught_errors.h"
#include "support/test_support.h"
#include "testing/manual_clock/manual_clock.h"

namespace lumra::core {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

// Each line has its own colour start and reset, so a line printed alone keeps its colour and none
// spills into the next.
QString blue(const QString& line) {
  return "\x1b[38;5;12m" + line + "\x1b[0m";
}
QString red(const QString& line) {
  return "\x1b[38;5;196m" + line + "\x1b[0m";
}

// Built from local time because the log file names show local time; the names expected below then
// hold in whatever zone the test runs.
Clock::TimePoint localTime(int year, int month, int day, int h, int m, int s, int ms) {
  const auto msecs =
      QDateTime(QDate(year, month, day), QTime(h, m, s, ms), Qt::LocalTime).toMSecsSinceEpoch();
  return Clock::TimePoint(std::chrono::milliseconds(msecs));
}

QStringList readLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  // Text ending in a newline splits into one empty piece too many: "a\nb\n" gives three pieces,
  // and two lines remain. Empty lines further up are kept.
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.pop_back();
  return lines;
}

// gmock's HasSubstr works on std::string and not on QString, hence the conversion.
std::vector<std::string> plain(const QStringList& lines) {
  std::vector<std::string> out;
  for (const QString& line : lines) out.push_back(line.toStdString());
  return out;
}

class AppLoggerTest : public ::testing::Test {
 protected:
  QString logsFolder() const { return dir.file("logs"); }
  // File names begin with the date and time, so sorting by name also puts them in order of
  // creation.
  QStringList logFiles() const { return QDir(logsFolder()).entryList(QDir::Files, QDir::Name); }
  QStringList fileLines(const QString& name) const {
    return readLines(QDir(logsFolder()).filePath(name));
  }

  testing::TempDir dir;
  testing::ManualClock clock{localTime(2024, 5, 1, 13, 45, 12, 345)};
  CachedOutput cache;
  QStringList console;
  // Declared last because it is built from the members above and has to be destroyed before them;
  // its console callback writes into this fixture.
  AppLoggerImpl logger{cache, logsFolder(), clock,
                       [this](const QString& line) { console.push_back(line); }};
};

TEST_F(AppLoggerTest, InfoEntryIsABoxInTheLevelsColourOnAllThreeOutputs) {
  logger.init();
  logger.i("first line\nsecond line");

  const QStringList expected{blue("┌─────────"), blue("│ 💡 first line"), blue("│ 💡 second line"),
                             blue("└─────────")};
  EXPECT_EQ(console, expected);
  // The cache holds one string per entry, its lines joined, while the console receives the same
  // lines one by one.
  EXPECT_EQ(cache.entries(), QStringList{expected.join('\n')});
  ASSERT_EQ(logFiles().size(), 1);
  EXPECT_EQ(fileLines(logFiles().first()), expected);
}

// Debug entries carry no colour codes at all. An error logged with a message alone gets no error
// or stack section, just the three-line box.
TEST_F(AppLoggerTest, LevelsCarryTheirMarksAndColours) {
  logger.init();
  logger.d("d");
  logger.w("w");
  logger.e("e");
  EXPECT_EQ(
      cache.entries(),
      (QStringList{
          "┌─────────\n│ 🐛 d\n└─────────",
          "\x1b[38;5;208m┌─────────\x1b[0m\n\x1b[38;5;208m│ ⚠️ w\x1b[0m\n"
          "\x1b[38;5;208m└─────────\x1b[0m",
          red("┌─────────") + '\n' + red("│ ⛔ e") + '\n' + red("└─────────")}));
}

TEST_F(AppLoggerTest, ConsoleShowsThirtyLinesOfAnEntryWhileFileAndCacheKeepAll) {
  logger.init();
  QStringList message;
  for (int i = 1; i <= 29; ++i) message.push_back(QString("line %1").arg(i));
  logger.d(message.join('\n'));  // 29 message lines and two borders

  // Thirty lines of the entry plus the closing note also make 31, the size of the full entry, so
  // the last element has to tell the two apart: here the note stands where the file has its lower
  // border.
  ASSERT_EQ(console.size(), 31);
  EXPECT_EQ(console[29], "│ 🐛 line 29");
  EXPECT_EQ(console[30], "...and 1 more lines.");
  const QStringList file = fileLines(logFiles().first());
  ASSERT_EQ(file.size(), 31);
  EXPECT_EQ(file.back(), "└─────────");
  EXPECT_EQ(cache.entries().first().split('\n'), file);
}

TEST_F(AppLoggerTest, NothingIsLoggedBeforeInit) {
  logger.i("too early");
  logger.e("too early", QString("error"));
  EXPECT_TRUE(console.isEmpty());
  EXPECT_TRUE(cache.entries().isEmpty());
  // The folder appears with init, not with the logger's construction.
  EXPECT_FALSE(QDir(logsFolder()).exists());

  logger.init();
  logger.i("on time");
  EXPECT_EQ(cache.entries().size(), 1);
  EXPECT_THAT(plain(fileLines(logFiles().first())),
              ElementsAre(HasSubstr("┌"), HasSubstr("on time"), HasSubstr("└")));
}

TEST_F(AppLoggerTest, ANewFileNamedAfterItsCreationTimeEvery600Seconds) {
  logger.init();
  logger.i("in the first file");
  clock.advance(599s);
  EXPECT_EQ(logFiles(), QStringList{"2024-05-01 13:45:12.345.error.txt"});

  // 599 s left a single file; this second completes the 600, and the new name lies ten minutes on,
  // from 13:45:12.345 to 13:55:12.345.
  clock.advance(1s);
  logger.i("in the second file");
  EXPECT_EQ(logFiles(), (QStringList{"2024-05-01 13:45:12.345.error.txt",
                                     "2024-05-01 13:55:12.345.error.txt"}));
  EXPECT_THAT(plain(fileLines(logFiles()[0])), ::testing::Contains(HasSubstr("in the first file")));
  EXPECT_THAT(plain(fileLines(logFiles()[1])),
              ElementsAre(HasSubstr("┌"), HasSubstr("in the second file"), HasSubstr("└")));
  EXPECT_EQ(cache.entries().size(), 2);  // the panel keeps the whole run across files

  logger.onDispose();
  // No timer may stay on the clock after disposal, or rotations would go on for a logger no longer
  // in use.
  EXPECT_EQ(clock.activeTimers(), 0);
}

TEST_F(AppLoggerTest, AnErrorIsWrittenByItsTextAndAFailingOutputStaysWithTheLogger) {
  logger.setLogger("/dev/full");  // every write fails
  EXPECT_NO_THROW(logger.e("sync failed", std::make_exception_ptr(std::runtime_error("disk full")),
                           StackTrace{{"main (lumra)"}}));
  // The failing file output neither throws nor keeps the entry from the other two; the console
  // reports the failure after the entry itself.
  EXPECT_THAT(cache.entries().first().toStdString(), HasSubstr("│ disk full"));
  EXPECT_THAT(console.back().toStdString(), HasSubstr("Log output failed: Cannot write log file"));
}

TEST(LogFileNameTest, LocalTimeWithMicrosecondsOnlyWhenPresent) {
  // Whole milliseconds print three digits. An extra 678 us gives .345678, and 5 us is padded with
  // zeros to .345005, not .3455.
  const auto base = localTime(2024, 5, 1, 13, 45, 12, 345);
  EXPECT_EQ(AppLoggerImpl::logFileName(base), "2024-05-01 13:45:12.345.error.txt");
  EXPECT_EQ(AppLoggerImpl::logFileName(base + 678us), "2024-05-01 13:45:12.345678.error.txt");
  EXPECT_EQ(AppLoggerImpl::logFileName(base + 5us), "2024-05-01 13:45:12.345005.error.txt");
}

TEST_F(AppLoggerTest, InitFailsWhenTheLogsFolderCannotBeCreated) {
  QFile blocker(logsFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));  // a file where the folder should be
  EXPECT_THROW(logger.init(), StateError);
  EXPECT_FALSE(logger.isInitialised());
}

TEST_F(AppLoggerTest, AFailedRotationIsReportedAndLoggingGoesOn) {
  std::vector<std::string> reported;
  setUncaughtErrorHandler([&](const std::string&, std::exception_ptr error) {
    reported.push_back(describeError(error));
  });
  logger.init();
  // With the folder gone and a plain file under its name, the rotation at 600 s cannot create the
  // folder again.
  ASSERT_TRUE(QDir(logsFolder()).removeRecursively());
  QFile blocker(logsFolder());
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));

  clock.advance(600s);
  logger.i("still here");
  // The handler refers to the local list above, so it is removed before that list goes out of
  // scope.
  setUncaughtErrorHandler({});

  ASSERT_EQ(reported.size(), 1u);
  EXPECT_THAT(reported[0], HasSubstr("Cannot create log folder"));
  EXPECT_THAT(cache.entries().back().toStdString(), HasSubstr("still here"));
}

TEST(LogEntryTest, ErrorEntryWithoutStackTraceShowsTheStackOfTheLoggingCall) {
  const QStringList lines = formatLogEntry({LogLevel::error, "failed", QString("boom"), {}});
  // Seven is the least such an entry can have: upper border, error, divider, one stack frame,
  // divider, message, lower border.
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[0], red("┌─────────"));
  EXPECT_EQ(lines[1], red("│ boom"));
  EXPECT_EQ(lines[2], red("├┄┄┄┄┄┄┄┄┄"));
  EXPECT_THAT(lines[3].toStdString(), HasSubstr("│ #0   "));
  const std::string all = lines.join('\n').toStdString();
  EXPECT_THAT(all, HasSubstr("testing::Test::Run() (lumra_core_tests)"));  // the caller's stack
  EXPECT_THAT(all, ::testing::Not(HasSubstr("formatLogEntry")));
  // Counted from the end, since the depth of the stack, and with it the number of lines between
  // the dividers, varies.
  EXPECT_EQ(lines[lines.size() - 3], red("├┄┄┄┄┄┄┄┄┄"));
  EXPECT_EQ(lines[lines.size() - 2], red("│ ⛔ failed"));
  EXPECT_EQ(lines.back(), red("└─────────"));
}

TEST(LogEntryTest, StackTraceIsRenumberedWithoutLoggerFramesAndEmptyLines) {
  // Of the four frames two remain: the logger's own and the empty one go, and the frames numbered
  // 1 and 7 become 0 and 1.
  const StackTrace given{{"#0      lumra::core::AppLoggerImpl::log(lumra::core::LogEntry)",
                          "#1      lumra::inbox::ChatsPage::build() (liblumra.so)", "",
                          "#7  main (lumra)"}};
  EXPECT_EQ(
      formatStackTrace(given),
      (QStringList{"#0   lumra::inbox::ChatsPage::build() (liblumra.so)", "#1   main (lumra)"}));
  const QStringList lines = formatLogEntry({LogLevel::error, "m", QString("e1\ne2"), given});
  // Skips the upper border and takes six lines: the two-line error as two rows, a divider, two
  // frames and a divider.
  EXPECT_EQ(lines.mid(1, 6),
            (QStringList{red("│ e1"), red("│ e2"), red("├┄┄┄┄┄┄┄┄┄"),
                         red("│ #0   lumra::inbox::ChatsPage::build() (liblumra.so)"),
                         red("│ #1   main (lumra)"), red("├┄┄┄┄┄┄┄┄┄")}));
}

TEST_F(AppLoggerTest, LatePanelGetsTheWholeListWithTheNextEntry) {
  logger.init();
  logger.i("before the panel");
  QStringList received;
  // Joins after the first entry was logged; a list of two can reach it only if an event carries
  // everything so far and not just the new entry.
  auto subscription = cache.stream().listen([&](const QStringList& all) { received = all; });
  logger.i("after the panel");
  testing::waitUntil([&] { return received.size() == 2; });
  EXPECT_EQ(received, cache.entries());
}

TEST_F(AppLoggerTest, UncaughtErrorHooksLogNamingTheHookAndReportFatal) {
  logger.init();
  QStringList fatal;
  {
    UncaughtErrorHooks hooks(logger, [&](const QString& error, const StackTrace& stack) {
      EXPECT_FALSE(stack.frames.isEmpty());
      fatal.push_back(error);
    });
    hooks.install();
    reportUncaughtError("sync", std::make_exception_ptr(std::runtime_error("disk full")));
    // What the application reports from a widget's event handler.
    reportUncaughtError(kWidgetEventContext,
                        std::make_exception_ptr(std::runtime_error("bad layout")));
    std::thread([] {
      reportUncaughtError("worker", std::make_exception_ptr(std::runtime_error("lost")));
    }).join();
    // The thread has ended, but its report may still be on the way to this one. The wait sits
    // inside the block so that the hooks still exist when it arrives.
    testing::waitUntil([&] { return fatal.size() == 3; });
  }
  EXPECT_EQ(fatal, (QStringList{"disk full", "bad layout", "lost"}));
  ASSERT_EQ(cache.entries().size(), 3);
  EXPECT_THAT(cache.entries()[0].toStdString(), HasSubstr("│ disk full"));
  EXPECT_THAT(cache.entries()[0].toStdString(), HasSubstr("⛔ Uncaught error hook (sync)"));
  // The widget context gets a title of its own, where the other two reports show their context in
  // brackets.
  EXPECT_THAT(cache.entries()[1].toStdString(), HasSubstr("⛔ Widget event hook"));
  EXPECT_THAT(cache.entries()[2].toStdString(), HasSubstr("⛔ Uncaught error hook (worker)"));

  // Gone hooks leave uncaught errors to Qt's handler again.
  reportUncaughtError("after", std::make_exception_ptr(std::runtime_error("x")));
  EXPECT_EQ(cache.entries().size(), 3);
}

TEST_F(AppLoggerTest, QtMessagesReachTheLoggerOnceItIsInitialised) {
  QtLogBridge bridge(logger);
  qCInfo(lcCore) << "before init";
  EXPECT_TRUE(cache.entries().isEmpty());

  logger.init();
  qCWarning(lcTelegram) << "client closed";
  qCCritical(lcWhatsapp) << "page crashed";
  std::thread([] { qCInfo(lcImessage) << "from a worker"; }).join();
  // Three entries, not four: the message sent before init was dropped, not held back for later.
  testing::waitUntil([&] { return cache.entries().size() == 3; });

  // Qt's warning, critical and info levels become the logger's warning, error and info marks, with
  // the category name put before the text.
  EXPECT_THAT(cache.entries()[0].toStdString(),
              HasSubstr("│ ⚠️ lumra.telegram: client closed"));
  EXPECT_THAT(cache.entries()[1].toStdString(), HasSubstr("│ ⛔ lumra.whatsapp: page crashed"));
  EXPECT_THAT(cache.entries()[2].toStdString(), HasSubstr("│ 💡 lumra.imessage: from a worker"));
}

}  // namespace
}  // namespace lumra::core
