/*
 * Checks that edits made through a SplitInboxesRepository show up alike in its in-memory lists and
 * in the SQLite tables, and which app events and analytics they send; a last test drives
 * LoadedList on its own. The repository tests load the lists first, await their edits, then
 * compare memory with rows. Events and analytics can arrive after the awaited edit, so they are
 * waited for by running total. Events are read by position in one recording, so adding or dropping
 * an edit in a test shifts the indices and totals after it.
 */
#include "features/split_inboxes/split_inboxes_repository.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/completer.h"
#include "core/db/db_error.h"
#include "feature_fixture.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::features {
namespace {

using core::MessengerId;
using testing::await;
using testing::waitUntil;

class SplitInboxesTest : public ::testing::Test {
 protected:
  SplitInboxesTest() { telegram.registerMappers(); }

  // Returns only when both lists have arrived, because the tests dereference data() without
  // checking it.
  std::unique_ptr<SplitInboxesRepository> loadedRepository() {
    auto repository = std::make_unique<SplitInboxesRepository>(
        *capture.analytics, appEvents, std::make_unique<SplitInboxSqliteDs>(database.db()));
    waitUntil([&] {
      return repository->splitInboxes().data() && repository->splitInboxChats().data();
    });
    return repository;
  }

  // Keeps the list's order, so a comparison checks order as well as content. The inboxes must be
  // loaded already.
  std::vector<QString> inboxNames(SplitInboxesRepository& repository) {
    std::vector<QString> names;
    for (const auto& inbox : *repository.splitInboxes().data()) names.push_back(inbox.name);
    return names;
  }

  testing::AppDatabaseFixture database;
  testing::AnalyticsCapture capture;
  core::AppEventsRepository appEvents;
  // Built from appEvents and so declared after it; members are destroyed in reverse order.
  testing::EventRecorder events{appEvents};
  testing::FakeChatModule telegram{MessengerId::telegram};
};

TEST_F(SplitInboxesTest, CreatingAppendsTheInboxFocusesItsTabAndClearsTheChatFocus) {
  // Inserted before the repository exists, so Family arrives with the first read and Work has a
  // row to be appended to.
  database.exec("INSERT INTO split_inboxes (name) VALUES ('Family')");
  auto repository = loadedRepository();

  const SplitInboxModel work = await(repository->createSplitInbox("Work"));

  EXPECT_EQ(inboxNames(*repository), (std::vector<QString>{"Family", "Work"}));
  EXPECT_EQ(database.column("SELECT name FROM split_inboxes ORDER BY id"),
            (std::vector<std::string>{"Family", "Work"}));
  events.waitFor(2);
  const auto* focus = events.received[0]->as<core::FocusSplitInbox>();
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->splitInbox->id, work.id);
  EXPECT_EQ(focus->splitInbox->name, "Work");
  EXPECT_NE(events.received[1]->as<core::UnfocusChat>(), nullptr);
  capture.waitForEvents(1);
  // Comparing the whole list also shows that loading Family was not counted as a creation.
  EXPECT_EQ(capture.events(), (std::vector<std::string>{"created_split_inbox_event"}));
}

TEST_F(SplitInboxesTest, AddingAMemberAgainKeepsOneRowAndStillFocusesInboxAndChat) {
  auto repository = loadedRepository();
  const auto inbox = await(repository->createSplitInbox("Work"));
  const auto dialog = telegram.makeDialog("1", "Ada");

  await(repository->addChatToSplitInbox(inbox, dialog));
  const auto again = await(repository->addChatToSplitInbox(inbox, dialog));

  // The repeated add hands back the same pair as if it were new; only the stored row and the list
  // entry stay single.
  EXPECT_EQ(again, (SplitInboxChatModel{dialog->id(), inbox.id}));
  EXPECT_EQ(database.column("SELECT chat_id FROM split_inbox_chats"),
            (std::vector<std::string>{dialog->id().value().toStdString()}));
  EXPECT_EQ(*repository->splitInboxChats().data(),
            (std::vector<SplitInboxChatModel>{{dialog->id(), inbox.id}}));
  // Create's two events, then a focus of the inbox and the chat for each add.
  events.waitFor(6);
  // Events 0 and 1 come from the create, 2 and 3 from the first add, 4 and 5 from the second, so
  // the inbox focus sits at 2 and 4 with its chat focus right behind.
  for (const std::size_t i : {2u, 4u}) {
    ASSERT_NE(events.received[i]->as<core::FocusSplitInbox>(), nullptr) << i;
    const auto* chat = events.received[i + 1]->as<core::FocusChat>();
    ASSERT_NE(chat, nullptr) << i;
    EXPECT_EQ(chat->dialogId, dialog->id());
  }
  // One event for the create and one for each add: the add that stores nothing new is still
  // counted.
  capture.waitForEvents(3);
  EXPECT_EQ(std::ranges::count(capture.events(), "chat_added_to_split_inbox_event"), 2);
}

TEST_F(SplitInboxesTest, RemovingAChatFromOneInboxKeepsItInTheOthers) {
  auto repository = loadedRepository();
  const auto work = await(repository->createSplitInbox("Work"));
  const auto family = await(repository->createSplitInbox("Family"));
  const auto dialog = telegram.makeDialog("1", "Ada");
  await(repository->addChatToSplitInbox(work, dialog));
  await(repository->addChatToSplitInbox(family, dialog));

  await(repository->removeChatFromSplitInbox(work, dialog));

  EXPECT_EQ(*repository->splitInboxChats().data(),
            (std::vector<SplitInboxChatModel>{{dialog->id(), family.id}}));
  EXPECT_EQ(database.column("SELECT split_inbox_id FROM split_inbox_chats"),
            (std::vector<std::string>{std::to_string(family.id)}));
  // Two creates fill 0 to 3 and two adds 4 to 7, which leaves 8 and 9 to the removal: it focuses
  // an inbox and clears the chat focus.
  events.waitFor(10);
  EXPECT_NE(events.received[8]->as<core::FocusSplitInbox>(), nullptr);
  EXPECT_NE(events.received[9]->as<core::UnfocusChat>(), nullptr);
}

TEST_F(SplitInboxesTest, DeletingRemovesTheInboxAndLeadsBackToTheFixedTabs) {
  auto repository = loadedRepository();
  const auto work = await(repository->createSplitInbox("Work"));
  await(repository->createSplitInbox("Family"));
  const auto dialog = telegram.makeDialog("1", "Ada");
  await(repository->addChatToSplitInbox(work, dialog));

  await(repository->deleteSplitInbox(work));

  EXPECT_EQ(inboxNames(*repository), (std::vector<QString>{"Family"}));
  EXPECT_EQ(database.column("SELECT name FROM split_inboxes"),
            (std::vector<std::string>{"Family"}));
  // Two creates and one add take 0 to 5, so the deletion's event is number 6.
  events.waitFor(7);
  EXPECT_NE(events.received[6]->as<core::UnfocusSplitInbox>(), nullptr);
  capture.waitForEvents(4);
  EXPECT_EQ(std::ranges::count(capture.events(), "deleted_split_inbox_event"), 1);
}

TEST_F(SplitInboxesTest, AFailedWriteChangesNothingInMemoryAndAnnouncesNothing) {
  auto repository = loadedRepository();
  const auto work = await(repository->createSplitInbox("Work"));
  // The create's events must be in before the failing add, so that the final count of 2 can only
  // mean nothing was added.
  events.waitFor(2);
  // Makes the next membership insert fail while the repository keeps the lists it has already
  // loaded.
  database.exec("DROP TABLE split_inbox_chats");

  EXPECT_THROW(await(repository->addChatToSplitInbox(work, telegram.makeDialog("1", "Ada"))),
               core::db::DbError);

  EXPECT_TRUE(repository->splitInboxChats().data()->empty());
  // No event is expected, so there is none to wait for; pumping gives a wrongly sent one the
  // chance to arrive before the count.
  testing::pumpEvents();
  EXPECT_EQ(events.received.size(), 2u);
}

TEST_F(SplitInboxesTest, TheListsSurviveARestart) {
  {
    auto repository = loadedRepository();
    const auto work = await(repository->createSplitInbox("Work"));
    await(repository->addChatToSplitInbox(work, telegram.makeDialog("1", "Ada")));
    // The first repository is disposed and destroyed before the reopen, since its data source was
    // built on the handle from database.db().
    repository->dispose();
  }
  database.reopen();
  auto repository = loadedRepository();
  EXPECT_EQ(inboxNames(*repository), (std::vector<QString>{"Work"}));
  ASSERT_EQ(repository->splitInboxChats().data()->size(), 1u);
  EXPECT_EQ(repository->splitInboxChats().data()->front().chatId, telegram.id("1"));
}

// Edits made while the list is still being read land on top of what the read returns.
TEST(LoadedListTest, EditsDuringTheReadApplyToItsResultAndNothingAfterAFailedRead) {
  core::Completer<std::vector<int>> stored;
  LoadedList<int> list;
  list.load([stored]() -> QCoro::Task<std::vector<int>> {
    // The completer is passed as a parameter because a coroutine keeps its parameters in its own
    // frame, while captures live in the lambda object, which may be gone when the read resumes.
    return [](core::Completer<std::vector<int>> read) -> QCoro::Task<std::vector<int>> {
      auto arrival = read.wait();
      co_return co_await arrival;
    }(stored);
  });
  int notified = 0;
  auto subscription = list.notifier().addListener([&] { ++notified; });

  // An edit is accepted while there is no data yet, but it stays invisible until the read ends.
  EXPECT_TRUE(list.edit([](std::vector<int>& values) { values.push_back(3); }));
  EXPECT_TRUE(list.edit([](std::vector<int>& values) { std::erase(values, 1); }));
  EXPECT_FALSE(list.notifier().data());
  // The held edits run in order on the result: {1, 2} becomes {1, 2, 3}, then {2, 3}. Erasing 1
  // has an effect only because it waits for the read.
  stored.complete({1, 2});
  waitUntil([&] { return list.notifier().data().has_value(); });
  EXPECT_EQ(*list.notifier().data(), (std::vector<int>{2, 3}));
  // A single notification covers the read and both edits.
  EXPECT_EQ(notified, 1);

  LoadedList<int> failed;
  failed.load([]() -> QCoro::Task<std::vector<int>> {
    return []() -> QCoro::Task<std::vector<int>> {
      throw core::Error("disk gone");
      // Never reached, but it makes the lambda a coroutine, so the error is kept in the task and
      // surfaces when that is awaited, not from the call itself.
      co_return {};
    }();
  });
  // Waits for loading to end, since data never comes after a failed read.
  waitUntil([&] { return !failed.notifier().isLoading(); });
  EXPECT_TRUE(failed.notifier().error());
  EXPECT_FALSE(failed.edit([](std::vector<int>& values) { values.push_back(1); }));
  EXPECT_FALSE(failed.notifier().data());
}

}  // namespace
}  // namespace lumra::features
