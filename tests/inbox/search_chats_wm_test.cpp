/*
 * Tests the model behind the chat search over one fake messenger with three chats and a history
 * kept in SQLite. focusSearch() enters the search, text().set() starts a query after a quiet
 * period, and exitFromSearch() or a pressed result leaves it. The fake dialogs repository records
 * each query it is asked for and can hold one back or fail it, which lets the tests fix the order
 * in which searches end. The model's effects on the list arrive through callbacks that only count
 * or remember their calls.
 */
#include "inbox/search/search_chats_wm.h"

#include <gtest/gtest.h>

#include "fake_modules.h"
#include "features/feature_fixture.h"
#include "support/test_support.h"

namespace lumra::inbox {
namespace {

using namespace std::chrono_literals;
using core::MessengerId;
using testing::await;
using testing::waitUntil;

class SearchChatsWmTest : public ::testing::Test {
 protected:
  SearchChatsWmTest() {
    aggregator = test::aggregatorOverFakes({MessengerId::imessage}, fakes);
    auto* imessage = fakes[MessengerId::imessage];
    ann = imessage->makeDialog("ann", "Ann");
    anna = imessage->makeDialog("anna", "Anna");
    bob = imessage->makeDialog("bob", "Bob");
    // Set before init(), which is when the fake messenger lists its chats.
    imessage->dialogsOnInit = {ann, anna, bob};
    aggregator->init();
    waitUntil([&] { return aggregator->dialogs().value()->size() == 3; });
    wm = std::make_unique<SearchChatsWm>(SearchChatsWm::Services{
        appEvents, *aggregator, history, *analytics.analytics, focusing,
        [this] { ++scrolledToTop; }, [this](const DialogPtr& d) { scrolledTo = d; },
        [this] { ++focusedFirst; }});
  }
  // The model was given a reference to the aggregator, so it goes before the aggregator is
  // disposed.
  ~SearchChatsWmTest() override {
    wm.reset();
    aggregator->dispose();
  }

  testing::FakeDialogsRepository& dialogs() { return *fakes[MessengerId::imessage]->dialogs(); }
  std::vector<QString> resultTitles() const {
    std::vector<QString> titles;
    for (const auto& dialog : wm->searchResult()) titles.push_back(*dialog->primaryInfo()->title());
    return titles;
  }
  // Titles are compared with their order. An empty list matches as soon as nothing is loading and
  // nothing is shown, which can be at once.
  void waitForResults(std::vector<QString> titles) {
    waitUntil([&] { return !wm->results().isLoading() && resultTitles() == titles; });
  }

  // Declared before the history, whose data source works on this database and so must be destroyed
  // first.
  testing::AppDatabaseFixture database;
  testing::AnalyticsCapture analytics;
  core::AppEventsRepository appEvents;
  std::map<MessengerId, testing::FakeChatModule*> fakes;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  features::LastSearchedChatsRepository history{
      std::make_unique<features::LastSearchedChatsSqliteDs>(database.db())};
  // Stays empty in these tests; it has to be declared before `focusing`, which reads it through
  // the lambda.
  DialogList tabList;
  FocusingListChatsWm focusing{[this]() -> const DialogList& { return tabList; }};
  std::unique_ptr<SearchChatsWm> wm;
  DialogPtr ann, anna, bob;
  int scrolledToTop = 0;
  DialogPtr scrolledTo;
  int focusedFirst = 0;
};

TEST_F(SearchChatsWmTest, TheEmptyFieldListsTheHistoryNewestFirstWithoutMissingChats) {
  await(history.upsertLastSearchedChat(bob->id()));
  await(history.upsertLastSearchedChat(fakes[MessengerId::imessage]->id("gone")));
  // Puts Ann's entry clearly later than Bob's, since the newest-first order rests on when each was
  // stored.
  testing::pumpEvents(5ms);
  await(history.upsertLastSearchedChat(ann->id()));

  wm->focusSearch();
  EXPECT_TRUE(wm->searchModeIsActive().value());
  waitForResults({"Ann", "Bob"});
  // The chat stored as "gone" belongs to no dialog, so it is left out. The list came from the
  // history alone: no messenger was asked to search.
  EXPECT_TRUE(dialogs().searches.isEmpty());
  EXPECT_EQ(scrolledToTop, 1);
}

// Right after a start the history can be read before the messengers list their chats.
TEST_F(SearchChatsWmTest, TheHistoryShowsItsChatsOnceTheyArriveKeepingTheListWhereItIs) {
  auto* imessage = fakes[MessengerId::imessage];
  const auto carl = imessage->makeDialog("carl", "Carl");
  const auto dan = imessage->makeDialog("dan", "Dan");
  // Stored oldest first, so the history reads Bob, Carl, Dan. At first only Bob is among the
  // messenger's chats; Carl then appears after him, in history order and not in order of arrival.
  for (const auto& dialog : {dan, carl, bob}) {
    await(history.upsertLastSearchedChat(dialog->id()));
    testing::pumpEvents(5ms);
  }
  wm->focusSearch();
  waitForResults({"Bob"});

  dialogs().setDialogs({ann, anna, bob, carl});
  waitForResults({"Bob", "Carl"});
  // Still the single scroll made by focusSearch(): a history that grows must not move the list
  // under the user.
  EXPECT_EQ(scrolledToTop, 1);

  // A typed query is not replaced by the history when more of its chats arrive.
  wm->text().set("Ann");
  waitForResults({"Ann", "Anna"});
  dialogs().setDialogs({ann, anna, bob, carl, dan});
  // Checks that something does not happen, so the loop runs long enough for a wrong update to come
  // through.
  testing::pumpEvents(50ms);
  EXPECT_EQ(resultTitles(), (std::vector<QString>{"Ann", "Anna"}));
}

TEST_F(SearchChatsWmTest, TypingRunsOneSearchForTheLastQueryOfAQuietPeriod) {
  wm->focusSearch();
  waitForResults({});
  wm->text().set("An");
  wm->text().set("Ann");
  wm->text().set(" Ann ");
  waitForResults({"Ann", "Anna"});
  // Leaves time for a second, late search. The record must hold one query, trimmed: " Ann " was
  // searched as "Ann", and the two earlier texts were never searched.
  testing::pumpEvents(400ms);
  EXPECT_EQ(dialogs().searches, QStringList{"Ann"});
}

// exitFromSearch() clears the field but keeps the query for the next focusSearch(); passing true
// drops it, so the next search starts from the history, which is empty here.
TEST_F(SearchChatsWmTest, EscRemembersTheQueryAndTheCloseButtonForgetsIt) {
  wm->focusSearch();
  wm->text().set("Bo");
  waitForResults({"Bob"});
  wm->exitFromSearch();
  EXPECT_FALSE(wm->searchModeIsActive().value());
  EXPECT_EQ(wm->text().value(), "");
  waitUntil([&] { return focusedFirst == 1; });

  wm->focusSearch();
  EXPECT_EQ(wm->text().value(), "Bo");
  waitForResults({"Bob"});

  wm->exitFromSearch(true);
  wm->focusSearch();
  EXPECT_EQ(wm->text().value(), "");
  waitForResults({});
}

TEST_F(SearchChatsWmTest, ASlowEarlierSearchDoesNotReplaceANewerOne) {
  wm->focusSearch();
  dialogs().heldQueries = {"An"};
  wm->text().set("An");
  // The first search must really have begun before the text changes. Otherwise the quiet period
  // would swallow "An" and no two searches would overlap.
  waitUntil([&] { return dialogs().searches.size() == 1; });
  wm->text().set("Bob");
  waitForResults({"Bob"});
  dialogs().releaseHeldSearch("An");
  testing::pumpEvents(50ms);
  EXPECT_EQ(resultTitles(), std::vector<QString>{"Bob"});
}

// The spinner shows while the newest search runs, whatever an older one does meanwhile.
TEST_F(SearchChatsWmTest, AnOlderSearchEndingDoesNotStopTheSpinnerOfTheNewest) {
  wm->focusSearch();
  waitForResults({});
  // Both searches are held, so the test decides which ends first: "An" ends while "Ann" is still
  // running, and the loading state has to stay on.
  dialogs().heldQueries = {"An", "Ann"};
  wm->text().set("An");
  waitUntil([&] { return dialogs().searches.size() == 1; });
  wm->text().set("Ann");
  waitUntil([&] { return dialogs().searches.size() == 2; });
  dialogs().releaseHeldSearch("An");
  testing::pumpEvents(50ms);
  EXPECT_TRUE(wm->results().isLoading());
  dialogs().releaseHeldSearch("Ann");
  waitForResults({"Ann", "Anna"});
}

TEST_F(SearchChatsWmTest, AFailedSearchKeepsThePreviousResults) {
  wm->focusSearch();
  wm->text().set("Bob");
  waitForResults({"Bob"});
  const int scrolls = scrolledToTop;
  dialogs().failSearch = true;
  wm->text().set("Ann");
  // The count of searches is part of the condition because nothing is loading yet during the quiet
  // period; without it the wait would end before the failing search had started.
  waitUntil([&] { return dialogs().searches.size() == 2 && !wm->results().isLoading(); });
  EXPECT_EQ(resultTitles(), std::vector<QString>{"Bob"});
  EXPECT_EQ(scrolledToTop, scrolls) << "a failed search leaves the list where it was";
}

TEST_F(SearchChatsWmTest, PressingAResultStoresItAndLeavesTheSearch) {
  wm->focusSearch();
  wm->text().set("Anna");
  waitForResults({"Anna"});
  wm->onSearchChatPressed(anna);
  EXPECT_FALSE(wm->searchModeIsActive().value());
  waitUntil([&] { return scrolledTo == anna; });
  // The press returns before the history is written, so the store is asked again until the entry
  // is there.
  waitUntil([&] { return !await(history.getLastSearchedChats()).empty(); });
  EXPECT_EQ(await(history.getLastSearchedChats())[0].chatId, anna->id());

  // Enter with nothing focused leaves the search without touching the history.
  testing::EventRecorder events(appEvents);
  wm->focusSearch();
  wm->onSearchPressEnter();
  events.waitFor(1);
  // The recorder was created after the press above, so the first event it holds comes from Enter.
  EXPECT_TRUE(events.received[0]->as<core::FocusChatInput>());
  EXPECT_EQ(await(history.getLastSearchedChats()).size(), 1u);

  // Two gains and two losses of the field's focus, one opened chat.
  analytics.waitForEvents(5);
  const auto names = analytics.events();
  EXPECT_EQ(std::count(names.begin(), names.end(), "search_focused_event"), 4);
  EXPECT_EQ(std::count(names.begin(), names.end(), "searched_chat_opened_event"), 1);
}

}  // namespace
}  // namespace lumra::inbox
