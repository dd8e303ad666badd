/*
 * Checks how the chats list controller turns whole dialog lists into ordered, filtered and paged
 * rows. Tests hand it lists through `updateDialogs`, which merges them into the rows, and play the
 * list view's part by asking for pages until no next page key is left. Merges can run later than
 * the update that caused them, so tests wait for the resulting rows or pump events past the merge
 * window.
 */
#include "inbox/chats/chats_list_controller.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "inbox/chats/unread_filter_wm.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "tests/support/test_support.h"

namespace lumra::inbox {
namespace {

using core::DialogType;
using core::MessengerId;
using testing::await;
using testing::waitUntil;

// The controller's two filters call back into `tabTest` and `unreadFilter` at each use, so a test
// can replace either after construction. Both are declared before the controller and so outlive
// it.
class ChatsListControllerTest : public ::testing::Test {
 protected:
  // `count` personal dialogs "d0", "d1", ... dated one minute apart, newest first.
  DialogList dialogs(int count) {
    DialogList list;
    for (int i = 0; i < count; ++i) list.push_back(dialog("d" + QString::number(i), i));
    return list;
  }
  DialogPtr dialog(const QString& name, int minutesAgo, DialogType type = DialogType::user) {
    auto made = telegram.makeDialog(name, name, type);
    made->setDate(base.addSecs(-60 * minutesAgo));
    return made;
  }
  DialogPtr composeChat(const QString& name) {
    // Without a title, the chat shows up as "<compose>" in `shownTitles`. Its draft is present but
    // has empty text.
    auto made = compose.makeDialog(name, std::nullopt);
    made->setNativeDraft(core::DialogDraft{.text = ""});
    return made;
  }

  // What the list view does: ask for pages until the list is complete; the page sizes.
  std::vector<std::size_t> pageThrough() {
    std::vector<std::size_t> sizes;
    while (controller.nextPageKey()) {
      // The page's size is the growth of `items`, read right after the request, so this relies on
      // pages being added synchronously. The key outlives a short page and goes away with an empty
      // one, which is why the sizes end in 0.
      const auto before = controller.items().size();
      controller.requestNextPage();
      sizes.push_back(controller.items().size() - before);
    }
    return sizes;
  }
  // A refresh, with the first page asked for as the list view does.
  void refresh() {
    auto refreshing = controller.refresh();
    // Asked for before the await, because the refresh stays pending until its first page is in.
    controller.requestNextPage();
    await(std::move(refreshing));
  }
  QStringList shownTitles() const {
    QStringList titles;
    for (const auto& row : controller.filteredChats())
      titles << row->primaryInfo()->title().value_or("<compose>");
    return titles;
  }

  // A day back, so that a dialog redated to the current time is newer than all the others.
  QDateTime base = QDateTime::currentDateTime().addDays(-1);
  testing::FakeChatModule telegram{MessengerId::telegram};
  testing::FakeChatModule compose{MessengerId::unknown};
  std::function<bool(const core::UnifiedDialogEntity&)> tabTest = [](const auto&) { return true; };
  UnreadFilterWm unreadFilter;
  ChatsListController controller{
      [this](const auto& d) { return tabTest(d); },
      [this](const auto& d) { return unreadFilter.matchesUnreadFilter(d); }};
};

TEST_F(ChatsListControllerTest, PagesOfTwentyEndWithAnEmptyPage) {
  controller.updateDialogs(dialogs(45));
  refresh();
  EXPECT_EQ(controller.items().size(), 20u);
  // The refresh has taken 20 of the 45, which leaves 20, then 5, then the empty page that ends the
  // list.
  EXPECT_EQ(pageThrough(), (std::vector<std::size_t>{20, 5, 0}));
  EXPECT_EQ(controller.items().size(), 45u);
  EXPECT_EQ(controller.items().back()->id(), telegram.id("d44"));
}

// No refresh or page request here: the first merge alone brings in all five. The input is
// reversed, with the two extra dialogs at its end, so the expected order can't come from the
// input.
TEST_F(ChatsListControllerTest, FirstMergeShowsEveryMatchingDialogNewestFirst) {
  auto list = dialogs(3);
  std::reverse(list.begin(), list.end());
  auto undated = telegram.makeDialog("undated", "undated");
  auto byPreview = telegram.makeDialog("preview", "preview");
  // Dated only by its preview, 90 seconds before `base`, it belongs between "d1" at 60 and "d2" at
  // 120. The dialog without any date leads the list.
  byPreview->setLastMessagePreview(
      std::make_shared<core::LastMessagePreview>(telegram.id("m"), base.addSecs(-90), "hi"));
  list.push_back(byPreview);
  list.push_back(undated);
  controller.updateDialogs(list);
  waitUntil([&] { return controller.items().size() == 5; });
  EXPECT_EQ(shownTitles(), (QStringList{"undated", "d0", "d1", "preview", "d2"}));
}

TEST_F(ChatsListControllerTest, NewMessageInThirtiethDialogMovesItToTopAndKeepsExtent) {
  auto list = dialogs(45);
  controller.updateDialogs(list);
  refresh();
  controller.requestNextPage();
  ASSERT_EQ(controller.items().size(), 40u);

  list[29]->setDate(QDateTime::currentDateTime());
  controller.updateDialogs(list);
  waitUntil([&] { return controller.items().front()->id() == telegram.id("d29"); });
  EXPECT_EQ(controller.items().size(), 40u);
  // "d29" was already among the 40 loaded rows, so its move to the top pushes none out: "d29",
  // "d0" to "d28", then "d30" to "d39". The remaining pages hold "d40" to "d44".
  EXPECT_EQ(controller.items().back()->id(), telegram.id("d39"));
  EXPECT_EQ(pageThrough(), (std::vector<std::size_t>{5, 0}));
}

// A messenger's first list can hold one chat, and its next the rest, all older.
TEST_F(ChatsListControllerTest, AListThatWasCompleteLoadsDialogsArrivingAfterItsEnd) {
  auto list = dialogs(25);
  controller.updateDialogs({list[0]});
  refresh();
  pageThrough();
  ASSERT_EQ(controller.items().size(), 1u);

  controller.updateDialogs(list);
  // Paging had ended with no next key. The merge has to bring a key back, or the view would never
  // ask for the 24 older dialogs.
  waitUntil([&] { return controller.nextPageKey().has_value(); });
  pageThrough();
  EXPECT_EQ(controller.items().size(), 25u);
  EXPECT_EQ(controller.items().back()->id(), telegram.id("d24"));
}

TEST_F(ChatsListControllerTest, MergeOfSameOrderLeavesRowsUntouched) {
  auto list = dialogs(30);
  controller.updateDialogs(list);
  refresh();
  int changes = 0;
  auto counting = controller.listen([&] { ++changes; });
  // A new list object, same dialogs and order; a content change alone redraws the row itself.
  list[3]->setUnreadCount(4);
  controller.updateDialogs(DialogList(list));
  controller.updateDialogs(DialogList(list));
  // Two windows leave time for a merge put off by the second update, which would otherwise go
  // unnoticed.
  testing::pumpEvents(2 * ChatsListController::kMergeWindow);
  EXPECT_EQ(changes, 0);
}

// The first change of a burst merges at once, and the others share one merge that runs no sooner
// than a full window after the last change.
TEST_F(ChatsListControllerTest, BurstMergesAtItsStartAndOnceAfterItsEnd) {
  auto list = dialogs(10);
  std::vector<qint64> merges;
  QElapsedTimer clock;
  clock.start();
  auto recording = controller.listen([&] { merges.push_back(clock.elapsed()); });

  qint64 firstChangeDone = 0, lastChange = 0;
  for (int i = 0; i < 50; ++i) {
    // Every change reorders, so every merge that runs shows up as a change of the rows.
    list[i % 10]->setDate(QDateTime::currentDateTime().addSecs(i));
    controller.updateDialogs(list);
    lastChange = clock.elapsed();
    if (i == 0) firstChangeDone = lastChange;
    testing::pumpEvents();
  }
  // A burst longer than the window could rightly merge more often, so the count of two would prove
  // nothing.
  if (lastChange >= ChatsListController::kMergeWindow.count())
    GTEST_SKIP() << "the machine was too busy to fit the burst into one window";
  waitUntil([&] { return merges.size() >= 2; });
  // Nothing more is pending once the trailing merge ran.
  testing::pumpEvents(2 * ChatsListController::kMergeWindow);
  ASSERT_EQ(merges.size(), 2u);
  EXPECT_LE(merges[0], firstChangeDone);
  EXPECT_GE(merges[1], lastChange + ChatsListController::kMergeWindow.count());
  // The dates rise with `i`, so the last dialog changed, index 9, ends up newest.
  EXPECT_EQ(controller.items().front()->id(), list[49 % 10]->id());
}

TEST_F(ChatsListControllerTest, DraftsPassUnreadFilterAndComposeChatsLeadEveryTab) {
  auto read = dialog("read", 1);
  auto unread = dialog("unread", 2);
  unread->setUnreadCount(3);
  auto drafted = dialog("drafted", 3);
  drafted->setNativeDraft(core::DialogDraft{.text = "later"});
  auto group = dialog("group", 0, DialogType::group);
  // Both filters are set before the updates, so the merges already use them. "group" fails the tab
  // test, "read" fails the unread filter, and "drafted" stays for its draft although it has no
  // unread messages.
  unreadFilter.readFilter().set(ChatsReadFilterTabType::unread);
  tabTest = [](const core::UnifiedDialogEntity& d) { return d.isUser(); };

  controller.updateComposeDialogs({composeChat("c1"), composeChat("c2")});
  controller.updateDialogs({read, unread, drafted, group});
  refresh();
  EXPECT_EQ(shownTitles(), (QStringList{"<compose>", "<compose>", "unread", "drafted"}));
  EXPECT_TRUE(controller.isComposeDialog(*controller.items().front()));
  EXPECT_FALSE(controller.isComposeDialog(*unread));
}

// The first page of an empty tab holds nothing, yet it must still end the refresh and leave no
// next key.
TEST_F(ChatsListControllerTest, RefreshOfEmptyTabCompletes) {
  tabTest = [](const auto&) { return false; };
  controller.updateDialogs(dialogs(5));
  refresh();
  EXPECT_TRUE(controller.items().empty());
  EXPECT_FALSE(controller.nextPageKey());
}

TEST_F(ChatsListControllerTest, DisposeEndsWaitingRefresh) {
  // No page is asked for, so it is left to `dispose` to end the refresh; otherwise the await would
  // have nothing to wait for.
  auto refreshing = controller.refresh();
  controller.dispose();
  await(std::move(refreshing));
}

}  // namespace
}  // namespace lumra::inbox
