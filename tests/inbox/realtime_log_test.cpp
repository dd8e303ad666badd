/*
 * Checks how raw log text is cleaned and how the log panel shows, scrolls and copies entries. The
 * widget tests share one path: entries go into a core::CachedOutput, a RealtimeLogsList is built
 * over it, and the test waits until rows() has caught up before it looks at the list. Entries
 * written before the panel exists are shown as well as later ones, so some tests fill the output
 * first. Geometry is read only after show(), because positions depend on a finished layout.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include "inbox/realtime_log/realtime_logs_list.h"
#include "support/test_support.h"

namespace lumra::inbox::test {
namespace {

using lumra::testing::waitUntil;

// Each case pairs a raw entry with its cleaned text. In the framed case the divider line leaves an
// empty line behind, and " #0 main" keeps the space that followed its bar, while the first line
// loses its own: only whitespace at the two ends of the whole entry is trimmed.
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

// One call of output() makes one entry, and its strings become lines of that entry: {"second",
// "line two"} is a single row, "second\nline two".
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
  // The wait above ends as soon as there are two rows. Handling the remaining events gives a
  // repeated entry time to arrive, so the comparison below would catch it.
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
  // The range has to be above zero first: before the layout both value and maximum can be 0, and
  // the comparison alone would then hold without any scrolling.
  waitUntil([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); });
  EXPECT_EQ(panel.rows().size(), 200);
}

// Mouse and key events go to the window handle rather than to the list, so Qt's own routing
// decides which widget gets them. That is why the window must be exposed before the first press.
TEST(RealtimeLogTest, PartOfAnEntryCanBeSelectedAndCopied) {
  core::CachedOutput output;
  output.output({"an entry before"});
  output.output({"first line", "second line"});
  RealtimeLogsList panel(output);
  panel.resize(600, 400);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  waitUntil([&] { return panel.rows().size() == 2; });
  LogEntriesView* list = panel.list();
  // Where the entry's characters stand, worked out from its monospaced font.
  const QFont font = list->font();
  const QFontMetrics metrics(font);
  const int advance = metrics.horizontalAdvance(u'x');
  const qreal lineHeight = QFontMetricsF(font).height();
  // Row 1 is the two-line entry. The one before it makes sure that positions are taken from the
  // right row and not from the top of the list.
  const QRect row = list->visualRect(list->model()->index(1, 0));
  const QPoint text = row.topLeft() + QPoint(LogEntriesView::kPadding, LogEntriesView::kPadding);
  // Turns a character position into a point on the panel: one pixel inside the left edge of the
  // column and halfway down the line. at(6, 1) is 6 advances plus 1 pixel to the right of the
  // text's start and 1.5 line heights below it.
  const auto at = [&](int column, int line) {
    return list->viewport()->mapTo(
        &panel, text + QPoint(column * advance + 1, int((line + 0.5) * lineHeight)));
  };

  // From "line" on the first line to the end of "second" on the next.
  QTest::mousePress(panel.windowHandle(), Qt::LeftButton, {}, at(6, 0));
  // Column 6 of "first line" is the "l" of "line", and column 6 of the next line lies just past
  // the "d" of "second". The drag passes through a point in between, as a moving pointer would,
  // before it reaches the end.
  QTest::mouseMove(panel.windowHandle(), at(3, 1));
  QTest::mouseMove(panel.windowHandle(), at(6, 1));
  QTest::mouseRelease(panel.windowHandle(), Qt::LeftButton, {}, at(6, 1));
  // Emptied first, so the text found below can only come from this key press.
  QApplication::clipboard()->clear();
  QTest::keyClick(panel.windowHandle(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "line\nsecond");

  // A click elsewhere selects nothing: the copy key takes that entry whole.
  QTest::mouseClick(panel.windowHandle(), Qt::LeftButton, {}, at(2, 1));
  QTest::keyClick(panel.windowHandle(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "first line\nsecond line");
}

}  // namespace
}  // namespace lumra::inbox::test

namespace lumra::inbox {
namespace {

// The entry is longer than the panel is wide, so the row is pushed to the full width it may take
// and its right edge is really put to the test.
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
  // visualRect() answers in the viewport's coordinates; the margins are measured from the panel,
  // so the corner is mapped there first.
  const QRect onPanel(list->viewport()->mapTo(&panel, row.topLeft()), row.size());
  EXPECT_GE(onPanel.left(), 8);
  EXPECT_GE(onPanel.top(), 8);
  EXPECT_LE(onPanel.right(), panel.width() - 8);
}

}  // namespace
}  // namespace lumra::inbox
