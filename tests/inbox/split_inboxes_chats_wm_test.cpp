/*
 * Tests which chats each tab admits and how the unread counters of the tabs are kept. The fixture
 * opens a database that already holds a split inbox, starts three fake messengers, and lets the
 * model load the stored memberships. Tests then add live chats with add() or addChannel(), and a
 * chat whose id is among the stored ones belongs to "Work" at once. Counters change after a
 * recount: a forced one acts immediately, while others are limited to one per time window.
 */
#include "inbox/chats/split_inboxes_chats_wm.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

#include "core/analytics/analytics_repository.h"
#include "core/db/app_database.h"
#include "core/recording_logger.h"
#include "inbox/fake_modules.h"
#include "tests/support/test_support.h"

namespace lumra::inbox {
namespace {

using core::DialogType;
using core::MessengerId;
using testing::await;
using testing::waitUntil;

// A Telegram channel: its chat is a supergroup, so the entity counts it as a group.
class TelegramChannel : public core::UnifiedDialogEntity {
 public:
  using UnifiedDialogEntity::UnifiedDialogEntity;
  // Lets a chat have the type channel and still count as a group, so the tests can tell whether a
  // tab goes by the type or by this answer.
  bool isGroup() const override { return true; }
};

class SplitInboxesChatsWmTest : public ::testing::Test {
 protected:
  SplitInboxesChatsWmTest() {
    aggregator->init();
    // A messenger's dialogs() is null until its module has started, and add() dereferences it.
    waitUntil([&] { return fakes[MessengerId::telegram]->dialogs() != nullptr; });
    wm.initSplitInboxesWm();
    // The stored memberships load in the background; without this wait a test could find "Work"
    // still empty.
    waitUntil([&] { return repository.splitInboxChats().data().has_value(); });
  }
  // The model is disposed before the repository it listens to.
  ~SplitInboxesChatsWmTest() override {
    wm.disposeSplitInboxesWm();
    repository.dispose();
  }

  // The unread count is set before the chat is published. The list is copied, extended and set
  // again as a whole, so chats added earlier stay.
  DialogPtr add(MessengerId messenger, const QString& name, DialogType type, int unread = 0) {
    auto dialog = fakes[messenger]->makeDialog(name, name, type);
    dialog->setUnreadCount(unread);
    auto list = *fakes[messenger]->dialogs()->dialogs().value();
    list.push_back(dialog);
    fakes[messenger]->dialogs()->setDialogs(list);
    return dialog;
  }
  DialogPtr addChannel() {
    auto& telegram = *fakes[MessengerId::telegram];
    const auto id = telegram.id("channel");
    auto channel = std::make_shared<TelegramChannel>(
        core::DialogFields{
            .messengerId = MessengerId::telegram,
            .id = id,
            .dialogType = DialogType::channel,
            .primaryInfo = std::make_shared<core::DefaultDialogPrimaryInfo>("News", true)},
        telegram.notificationSettings()[id]);
    auto list = *telegram.dialogs()->dialogs().value();
    list.push_back(channel);
    telegram.dialogs()->setDialogs(list);
    return channel;
  }
  // The database as a earlier run left it: the split inbox "Work" holding the WhatsApp chats
  // "group" and "anna".
  static std::unique_ptr<core::db::Database> openWithWork(const QString& path) {
    auto db = await(core::db::openAppDatabase(path.toStdString()));
    await(db->run([](core::db::Connection& connection) {
      connection.execute("INSERT INTO split_inboxes (id, name) VALUES (1, 'Work')");
      // Only ids are stored, without any chat behind them. add(MessengerId::whatsapp, "anna", ...)
      // later makes a dialog with the same id, and that dialog is then a member of "Work".
      for (const auto* chat : {"group", "anna"}) {
        connection.execute("INSERT INTO split_inbox_chats (chat_id, split_inbox_id) VALUES (?, 1)",
                           testing::fakeId(MessengerId::whatsapp, chat).value());
      }
    }));
    return db;
  }
  // Empty when the tab has no counter, which is not the same as a counter of 0.
  std::optional<int> counter(const ChatsTabFilter& tab) { return wm.tabCounters().value(tab); }

  std::map<MessengerId, testing::FakeChatModule*> fakes;
  // Fills `fakes` during construction, so the map must be declared before it. The other members
  // depend on order in the same way: directory, database, repository, then the model.
  std::unique_ptr<core::ChatModulesAggregator> aggregator = test::aggregatorOverFakes(
      {MessengerId::imessage, MessengerId::whatsapp, MessengerId::telegram}, fakes);
  testing::TempDir dir;
  std::unique_ptr<core::db::Database> database = openWithWork(dir.file("app_local_sqlite.db"));
  // Id and name repeat the row written by openWithWork(); tabs made from this value find the
  // stored inbox by them.
  const features::SplitInboxModel work{1, "Work"};
  testing::RecordingLogger logger;
  QNetworkAccessManager network;
  // Never started: records nothing.
  core::AnalyticsRepository analytics{logger, network, QUrl("http://127.0.0.1:9")};
  core::AppEventsRepository events;
  features::SplitInboxesRepository repository{
      analytics, events, std::make_unique<features::SplitInboxSqliteDs>(*database)};
  // The hook looks here at each question, so tests may add ids after the model has been built.
  QSet<QString> important;
  int refreshes = 0;
  SplitInboxesChatsWm wm{
      *aggregator, repository,
      SplitInboxesChatsWm::Hooks{
          .isDialogImportant =
              [this](const core::UnifiedObjectId& id) { return important.contains(id.value()); },
          .refreshChats = [this]() -> QCoro::Task<> {
            // Counted at the call itself, whether or not the returned task is awaited. The inner
            // coroutine captures nothing, so it does not matter that its lambda is a temporary.
            ++refreshes;
            return []() -> QCoro::Task<> { co_return; }();
          }}};
};

TEST_F(SplitInboxesChatsWmTest, EachTabAdmitsItsChats) {
  const auto person = add(MessengerId::whatsapp, "person", DialogType::user);
  const auto waGroup = add(MessengerId::whatsapp, "group", DialogType::group);
  const auto imChannel = add(MessengerId::imessage, "broadcast", DialogType::channel);
  // Two channels with different outcomes: the iMessage one is in none of the tabs tested, the
  // Telegram one is in Groups because its isGroup() is true.
  const auto tgChannel = addChannel();
  important.insert(person->id().value());
  ASSERT_TRUE(wm.isInSplitInbox(*waGroup, ChatsTabFilterSplitInbox{work}));

  struct Case {
    ChatsTabFilter tab;
    std::vector<bool> admits;  // person, WhatsApp group, iMessage channel, Telegram channel
  };
  const std::vector<Case> cases{
      {ChatsTabFilter(ChatsTabFilterImportant{}), {true, false, false, false}},
      {ChatsTabFilter(ChatsTabFilterPersonal{}), {true, false, false, false}},
      {ChatsTabFilter(ChatsTabFilterGroups{}), {false, true, false, true}},
      {ChatsTabFilter(ChatsTabFilterMessenger{MessengerId::whatsapp}), {true, true, false, false}},
      {ChatsTabFilter(ChatsTabFilterSplitInbox{work}), {false, true, false, false}},
  };
  for (const auto& [tab, admits] : cases) {
    const std::vector<bool> got{wm.isInSplitInbox(*person, tab), wm.isInSplitInbox(*waGroup, tab),
                                wm.isInSplitInbox(*imChannel, tab),
                                wm.isInSplitInbox(*tgChannel, tab)};
    EXPECT_EQ(got, admits) << filterTypeName(tab).toStdString();
  }
  // isInSelectedSplitInbox() asks the same question for whichever tab is selected, so Groups is
  // chosen first.
  wm.selectedFilterTab().set(ChatsTabFilterGroups{});
  EXPECT_TRUE(wm.isInSelectedSplitInbox(*tgChannel));
  EXPECT_GT(refreshes, 0) << "the loaded memberships page the list anew";
}

TEST_F(SplitInboxesChatsWmTest, CountersFollowAForcedRecountAndDropToZero) {
  const auto anna = add(MessengerId::whatsapp, "anna", DialogType::user, 3);
  const auto team = add(MessengerId::telegram, "team", DialogType::group, 1);
  important.insert(anna->id().value());
  // The set of tabs is given by hand, without a Telegram tab, so that a chat can be unread and
  // still have no messenger counter.
  wm.chatsFilters().set(SplitInboxesChatsWm::TabSet{
      ChatsTabFilter(ChatsTabFilterMessenger{MessengerId::whatsapp}),
      ChatsTabFilter(ChatsTabFilterImportant{}), ChatsTabFilter(ChatsTabFilterPersonal{}),
      ChatsTabFilter(ChatsTabFilterGroups{}), ChatsTabFilter(ChatsTabFilterSplitInbox{work})});

  wm.updateUnreadInSplitInboxCount(true);
  // Counters count chats, not messages: Anna has 3 unread messages but adds 1 to Important,
  // Personal, WhatsApp and "Work". The Telegram group adds 1 to Groups.
  EXPECT_EQ(counter(ChatsTabFilterImportant{}), 1);
  EXPECT_EQ(counter(ChatsTabFilterPersonal{}), 1);
  EXPECT_EQ(counter(ChatsTabFilterGroups{}), 1);
  EXPECT_EQ(counter(ChatsTabFilterMessenger{MessengerId::whatsapp}), 1);
  EXPECT_EQ(counter(ChatsTabFilterMessenger{MessengerId::telegram}), 0)
      << "no Telegram tab in the set: its unread group is not counted";
  EXPECT_EQ(counter(ChatsTabFilterSplitInbox{work}), 1);

  // Reading the last unread chat of the split inbox and of WhatsApp: counted again at once.
  anna->updateUnreadCount(0);
  wm.updateUnreadInSplitInboxCount(true);
  EXPECT_EQ(counter(ChatsTabFilterSplitInbox{work}), 0);
  EXPECT_EQ(counter(ChatsTabFilterMessenger{MessengerId::whatsapp}), 0);
  EXPECT_EQ(counter(ChatsTabFilterGroups{}), 1);
}

TEST_F(SplitInboxesChatsWmTest, ThrottledRecountCountsTheLastRequestOfAWindowWhenItEnds) {
  const auto anna = add(MessengerId::whatsapp, "anna", DialogType::user, 2);
  // Asks until a request opens a new window and runs.
  waitUntil([&] {
    // A request made while a window is open is put off, so the first one may not count at once.
    // Asking again until the counter reads 1 leaves the test just after a recount.
    wm.updateUnreadInSplitInboxCount();
    return counter(ChatsTabFilterPersonal{}) == 1;
  });
  anna->setUnreadCount(0);
  // Falls inside the window opened by the last recount, so the old value must still stand right
  // after it. The change to 0 has to come later without another request.
  wm.updateUnreadInSplitInboxCount();
  EXPECT_EQ(counter(ChatsTabFilterPersonal{}), 1) << "held while the window is open";
  // The last change of a burst, such as a messenger's first list, is never left uncounted.
  waitUntil([&] { return counter(ChatsTabFilterPersonal{}) == 0; });
}

TEST_F(SplitInboxesChatsWmTest, AMessengerTabThatAppearsAfterTheCountGetsItsCounter) {
  const ChatsTabFilter telegramTab = ChatsTabFilterMessenger{MessengerId::telegram};
  // Taken out of the ready state before the chat is added, so the messenger has no tab when the
  // recount runs.
  fakes[MessengerId::telegram]->status().set(core::ChatModuleStatus::initing);
  add(MessengerId::telegram, "team", DialogType::group, 4);
  wm.updateUnreadInSplitInboxCount(true);
  // Compared with "not 1", because no counter and a counter of 0 are both acceptable here.
  ASSERT_NE(counter(telegramTab), 1) << "no Telegram tab to count on";

  fakes[MessengerId::telegram]->status().set(core::ChatModuleStatus::ready);
  // The test asks for no further recount: the tab's appearance alone has to bring its counter up
  // to date. The one unread chat gives 1, although it has 4 unread messages.
  waitUntil([&] { return counter(telegramTab) == 1; });
}

}  // namespace
}  // namespace lumra::inbox
