/*
 * Drives the chat search of a shown chats page with key and mouse events. The shortcut opens the
 * field, typed text fills a result list that takes the place of the tab's list, and Enter, Esc,
 * the close button or a press on a result leaves the search. The tests follow what each way out
 * does to the focused chat, the kept query and the stored history. Chats are seeded before the
 * page is shown, because the fake messenger takes them up as it starts.
 */
#include "chats_page_fixture.h"

namespace lumra::inbox::test {
namespace {

class ChatSearchTest : public ChatsPageFixture {
 protected:
  QLineEdit& field() { return view->searchField().lineEdit(); }
  SearchChatsWm& search() { return state().search(); }
  DialogListModel& results() { return view->searchResults().model(); }
  bool searching() { return search().searchModeIsActive().value(); }
  void waitForResults(int count) {
    // The count alone isn't enough: rows left from an earlier query could already match it while
    // the new search is loading.
    waitUntil([&] { return !search().results().isLoading() && results().rowCount() == count; });
  }
  std::vector<core::UnifiedObjectId> history() {
    std::vector<core::UnifiedObjectId> ids;
    for (const auto& chat : await(lastSearchedChats->getLastSearchedChats())) ids.push_back(chat.chatId);
    return ids;
  }
};

TEST_F(ChatSearchTest, KeysSearchMoveThroughTheResultsAndOpenTheFocusedOne) {
  seed(*telegram, 3, 2);
  showPage();
  press(Qt::Key_Slash, kCommandModifier);
  ASSERT_TRUE(field().hasFocus());
  EXPECT_TRUE(searching());
  EXPECT_TRUE(view->searchCloseButton().isVisible());
  // Nothing has been searched yet, so the empty field lists an empty history.
  waitForResults(0);
  EXPECT_TRUE(view->searchResults().isVisible());
  EXPECT_FALSE(view->chatsList().isVisible());

  QTest::keyClicks(&field(), "person");
  waitForResults(3);
  press(Qt::Key_Down);
  press(Qt::Key_Down);
  const auto chosen = results().dialogAt(1);
  EXPECT_EQ(focused(), chosen) << "Up and Down work on the results";
  EXPECT_TRUE(field().hasFocus());

  press(Qt::Key_Return);
  EXPECT_FALSE(searching());
  EXPECT_EQ(focused(), chosen) << "Enter keeps the focused result open";
  EXPECT_TRUE(view->chatsList().isVisible());
  EXPECT_FALSE(view->searchCloseButton().isVisible());
  waitUntil([&] { return !received<core::FocusChatInput>().empty(); });
  // Read back from the repository and waited for, as storing may end after the search has closed.
  waitUntil([&] { return history() == std::vector{chosen->id()}; });

  // Enter kept the query: ⌘/ brings it back with its results at once; so does Esc.
  for (const Qt::Key leave : {Qt::Key_Return, Qt::Key_Escape}) {
    press(Qt::Key_Slash, kCommandModifier);
    EXPECT_EQ(field().text(), "person");
    waitForResults(3);
    press(leave);
    EXPECT_FALSE(searching());
    EXPECT_EQ(field().text(), "");
  }

  // The close button forgets the query: the empty field lists the history.
  press(Qt::Key_Slash, kCommandModifier);
  QTest::mouseClick(&view->searchCloseButton(), Qt::LeftButton);
  EXPECT_FALSE(searching());
  press(Qt::Key_Slash, kCommandModifier);
  EXPECT_EQ(field().text(), "");
  // One row: the Enter in the loop above added no second chat to the history.
  waitForResults(1);
  EXPECT_EQ(results().dialogAt(0), chosen);
}

TEST_F(ChatSearchTest, PressingAResultOpensItAndScrollsTheTabsListToIt) {
  // Groups are numbered on from the persons, "group3" to "group22", so the query "group1" finds
  // ten: "group10" to "group19".
  seed(*telegram, 3, 20);
  showPage();
  select(ChatsTabFilterGroups{});
  waitUntil([&] { return rows().size() == 20; });
  auto& tabList = view->chatsList();
  const auto shownInTab = [&](const DialogPtr& dialog) {
    const auto row = tabList.chatsModel().index(tabList.chatsModel().rowOf(dialog->id()));
    const QRect rect = tabList.visualRect(row);
    return row.isValid() && rect.top() >= 0 && rect.bottom() <= tabList.viewport()->height();
  };

  press(Qt::Key_Slash, kCommandModifier);
  // Held before typing, so that the search can't finish before the spinner has been seen.
  telegram->dialogs()->heldQueries = {"group1"};
  QTest::keyClicks(&field(), "group1");
  auto& spinner = view->searchResults().progress();
  waitUntil([&] { return spinner.isVisible(); });
  EXPECT_FALSE(view->searchResults().list().isVisible());
  telegram->dialogs()->releaseHeldSearch("group1");
  waitForResults(10);
  EXPECT_FALSE(spinner.isVisible());

  auto& list = view->searchResults().list();
  const auto pressed = results().dialogAt(6);
  ASSERT_FALSE(shownInTab(pressed)) << "below the rows the tab shows at first";
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(results().index(6)).center());
  EXPECT_FALSE(searching());
  EXPECT_EQ(focused(), pressed);
  waitUntil([&] { return history() == std::vector{pressed->id()}; });
  waitUntil([&] { return shownInTab(pressed); });
  // The focused index counts rows of the tab's list, not the result row 6 that was pressed.
  EXPECT_EQ(rows()[static_cast<std::size_t>(state().focusing().focusedTileIndex())], pressed);
}

}  // namespace
}  // namespace lumra::inbox::test
