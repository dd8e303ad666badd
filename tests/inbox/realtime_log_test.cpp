#include "inbox/realtime_log/realtime_logs_list.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListView>
#include <QScrollBar>

#include "support/test_support.h"

namespace lumra::inbox::test {
namespace {

using lumra::testing::waitUntil;

TEST(RealtimeLogTest, EntriesLoseColourCodesAndTheConsoleFrame) {
  const struct {
    QString entry;
    QString shown;
  } cases[] = {
      {"\x1b[38;5;12m💡 Chats synced\x1b[0m", "💡 Chats synced"},
      {"\x1b[1m┌───────\n│ Error while restarting\n├┄┄┄┄┄┄┄┄┄\n│ #0 main\n└───────\x1b[0m",
       "Error while restarting\n\n #0 main"},
      // Codes without their escape character are removed too; other brackets stay.
      {"[31mred[0m and [not a code]", "red and [not a code]"},
      {"   plain   ", "plain"},
  };
  for (const auto& c : cases) EXPECT_EQ(cleanLogEntry(c.entry), c.shown) << c.entry.toStdString();
}

TEST(RealtimeLogTest, ShowsNoLogsUntilTheFirstEntryThenEachNewEntryOnceAtTheEnd) {
  core::CachedOutput output;
  RealtimeLogsList panel(output);
  panel.resize(600, 400);
  panel.show();
  EXPECT_TRUE(panel.emptyText()->isVisible());
  EXPECT_EQ(panel.emptyText()->text(), "No logs");

  output.output({"\x1b[32mfirst\x1b[0m"});
  waitUntil([&] { return panel.rows().size() == 1; });
  EXPECT_EQ(panel.rows(), QStringList{"first"});
  EXPECT_FALSE(panel.emptyText()->isVisible());
  EXPECT_TRUE(panel.list()->isVisible());

  output.output({"second", "line two"});
  waitUntil([&] { return panel.rows().size() == 2; });
  lumra::testing::pumpEvents();
  EXPECT_EQ(panel.rows(), (QStringList{"first", "second\nline two"}));
}

TEST(RealtimeLogTest, OpensScrolledToTheNewestEntry) {
  core::CachedOutput output;
  for (int i = 0; i < 200; ++i) output.output({QString("entry %1").arg(i)});
  RealtimeLogsList panel(output);
  panel.resize(600, 300);
  panel.show();
  auto* bar = panel.list()->verticalScrollBar();
  waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); });
  EXPECT_EQ(panel.rows().size(), 200);
}

}  // namespace
}  // namespace lumra::inbox::test

namespace lumra::inbox {
namespace {

TEST(RealtimeLogTest, TheEntriesKeepClearOfThePanelsEdges) {
  core::CachedOutput output;
  output.output({"an entry long enough to reach across the whole panel if nothing held it back "
                 "from the edge of the window it is shown in"});
  RealtimeLogsList panel(output);
  panel.resize(600, 400);
  panel.show();
  testing::waitUntil([&] { return panel.rows().size() == 1; });
  auto* list = panel.list();
  const QRect row = list->visualRect(list->model()->index(0, 0));
  const QRect onPanel(list->viewport()->mapTo(&panel, row.topLeft()), row.size());
  EXPECT_GE(onPanel.left(), 8);
  EXPECT_GE(onPanel.top(), 8);
  EXPECT_LE(onPanel.right(), panel.width() - 8);
}

}  // namespace
}  // namespace lumra::inbox
