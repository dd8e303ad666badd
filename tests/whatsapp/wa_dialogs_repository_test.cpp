/*
 * Checks a chat list kept in step with a signed-in fake web page. Tests put chats on the page,
 * create the repository with start(), then push events into the client's stream, which the
 * repository listens to. Results arrive later, so a test waits for a visible effect before it
 * checks anything, including that something stayed unchanged. What is added to the page before
 * start() stays unknown to the repository until a sync, an added-chat event or an explicit insert
 * brings it in, and several tests rely on that gap.
 */
#include "whatsapp/module/wa_dialogs_repository.h"

#include <gtest/gtest.h>

#include <optional>

#include "core/events/app_event.h"
#include "tests/whatsapp/wa_dialogs_stores.h"
#include "tests/whatsapp/whatsapp_client_fixture.h"
#include "wa_test_ids.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

constexpr auto kTeam = "120363000000009@g.us";

MessageModel messageIn(const QString& chat, const QString& id, const QString& body,
                       std::optional<QString> author = std::nullopt) {
  return MessageModel{.id = {.id = id, .fromMe = false, .remote = chat,
                             .serialized = "false_" + chat + "_" + id},
                      .rawFrom = WidModel::fromSerialized(chat),
                      .rawBody = body,
                      .type = MessageTypes::text,
                      .timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'000),
                      .rawAuthor = author ? std::optional(WidModel::fromSerialized(*author))
                                          : std::nullopt};
}

// The repository over a signed-in page; the test adds chats to the page and hands the
// repository events as the client would.
class WaDialogsRepositoryTest : public SignedInClientTest {
 protected:
  void SetUp() override {
    SignedInClientTest::SetUp();
    // The stores take the fixture's cache, so they come after the base set-up. The repository is
    // not created here, which lets a test fill the page first.
    stores.emplace(cache);
  }
  // The repository hears the page from here on: chats added to the page before are unknown to
  // it until a sync.
  void start() {
    repository = stores->dialogs(*client);
    // Kept as a member so that counting goes on after start() returns.
    listSubscription = repository->dialogs().listen([this](const auto&) { ++publishes; });
  }
  void TearDown() override {
    // A test that never called start() has no repository. The repository was made from the stores
    // and the client, so it is disposed and released before the stores, and the base tears down
    // last.
    if (repository) repository->dispose();
    repository.reset();
    stores.reset();
    SignedInClientTest::TearDown();
  }

  void send(WhatsappEvent event) { client->eventsStream().add(std::move(event)); }
  // Each chat gets the same time, so a test that expects an order cannot get it from the times.
  void addChat(const QString& id, const QString& title, int unread = 0) {
    fake("addChat(...args)", json::array({{{"id", id.toStdString()},
                                           {"title", title.toStdString()},
                                           {"unreadCount", unread},
                                           {"t", 1'600'000'000}}}));
  }
  // Syncs, as the page's first ready report does, and waits for the end.
  void syncPage() {
    send(ReadyEvent{});
    // Progress rests at 1.0 once a sync has ended, so a second call could return before its own
    // sync has run. Use this for the first sync after start(); a later one can be awaited with
    // run(repository->sync()).
    waitUntil([&] { return repository->syncChatsProgress().value() == 1.0; }, kDeadline);
  }
  QStringList titles() const {
    QStringList titles;
    for (const auto& dialog : *repository->dialogs().value())
      titles << dialog->primaryInfo()->title().value_or("");
    return titles;
  }
  // Null for a chat the repository does not list, which tests use to wait for a chat to appear or
  // to check that it has gone.
  std::shared_ptr<WhatsappDialogEntity> dialog(const QString& id) const {
    return repository->getCachedDialogById(toObjectId(WidModel::fromSerialized(id)));
  }

  std::optional<WaDialogsStores> stores;
  std::unique_ptr<WaDialogsRepository> repository;
  core::Subscription listSubscription;
  int publishes = 0;
};

TEST_F(WaDialogsRepositoryTest, ReadyReportsInARowSyncOnceListingChatsInPageOrder) {
  addChat(kAnn, "Ann");
  addChat(kBob, "Bob");
  addChat(kTeam, "Team");
  start();
  std::vector<double> progress;
  auto following = repository->syncChatsProgress().listen([&](double p) { progress.push_back(p); });

  send(ReadyEvent{});
  send(ReadyEvent{});
  // With three chats a sync reports 1/3, 2/3 and 1.0, so three values ending in 1.0 mark the end
  // of the first one.
  waitUntil([&] { return progress.size() >= 3 && progress.back() == 1.0; }, kDeadline);
  EXPECT_EQ(titles(), QStringList({"Ann", "Bob", "Team"}));
  // A second sync would have started over from the first chat.
  send(StateChangedEvent{{WAState::connected}});
  // The connected report and this ready report together lead to one more sync. Its restart at 0.0
  // and three steps bring the 3 values so far to 7.
  send(ReadyEvent{});
  waitUntil([&] { return progress.size() >= 7; }, kDeadline);
  EXPECT_EQ(progress, (std::vector<double>{1.0 / 3, 2.0 / 3, 1.0, 0.0, 1.0 / 3, 2.0 / 3, 1.0}));
  // The new chats came in one list, then the end of each sync republished it.
  EXPECT_EQ(publishes, 3);
  EXPECT_EQ(titles(), QStringList({"Ann", "Bob", "Team"}));
}

TEST_F(WaDialogsRepositoryTest, AKnownChatAddedAgainOnlyTakesItsLastMessage) {
  addChat(kAnn, "Ann", 2);
  start();
  syncPage();
  // The same entity is held across the event, so the checks below also show that a known chat is
  // updated in place and not replaced.
  const auto ann = dialog(kAnn);
  const auto date = ann->date();

  // Title, time and unread count all differ from the page's "Ann", 1'600'000'000 and 2, so any of
  // them being taken over would show.
  ChatModel again{.id = WidModel::fromSerialized(kAnn),
                  .lastMessage = messageIn(kAnn, "M1", "See you"),
                  .title = QStringLiteral("Someone else"),
                  .timestamp = QDateTime::fromSecsSinceEpoch(1'700'000'500),
                  .unreadCount = 9};
  send(ChatAddedEvent{again});
  // The preview may still be null here. Its new text proves the event was handled; without that
  // wait the unchanged fields below would prove nothing.
  waitUntil([&] { return ann->lastMessagePreview() &&
                         ann->lastMessagePreview()->messageText() == "See you"; }, kDeadline);
  EXPECT_EQ(ann->primaryInfo()->title(), "Ann");
  EXPECT_EQ(ann->unreadCount(), 2);
  EXPECT_EQ(ann->date(), date);
  EXPECT_EQ(repository->dialogs().value()->size(), 1u);
}

TEST_F(WaDialogsRepositoryTest, NewMessagesReachTheListenersOnlyWithAChatAndNameKnownAuthors) {
  addChat(kTeam, "Team");
  start();
  syncPage();
  // Bob alone is stored as a participant. Ann's message therefore reaches the listener with no
  // sender name, while Bob's carries his display name.
  const auto bob = testing::await(stores->people.fetchParticipantByMessengerParticipant(
      toObjectId(WidModel::fromSerialized(kBob)), "Bob Stone", QStringList(), QStringList()));
  std::vector<core::NewMessageData> heard;
  auto listening = repository->addNewMessageCallback([&](const auto& data) { heard.push_back(data); });

  // Sent ahead of the other two and without a chat, so the exact count of 2 and the stranger's
  // text at heard[0] show that it was skipped.
  auto nowhere = messageIn(kTeam, "M0", "lost");
  nowhere.rawFrom.reset();
  send(NewMessageEvent{nowhere});
  send(NewMessageEvent{messageIn(kTeam, "M1", "From a stranger", kAnn)});
  send(NewMessageEvent{messageIn(kTeam, "M2", "From Bob", kBob)});
  waitUntil([&] { return heard.size() >= 2; }, kDeadline);

  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].text, "From a stranger");
  EXPECT_EQ(heard[0].senderName, std::nullopt);
  EXPECT_EQ(heard[1].senderName, bob.displayName);
  EXPECT_EQ(heard[1].dialogId, toObjectId(WidModel::fromSerialized(kTeam)));
  EXPECT_FALSE(heard[1].isOutgoing);
  EXPECT_EQ(dialog(kTeam)->lastMessagePreview()->messageText(), "From Bob");
}

TEST_F(WaDialogsRepositoryTest, MarkReadAsksThePageAndCountsOnlyListedChats) {
  addChat(kAnn, "Ann", 3);
  addChat(kBob, "Bob", 4);
  addChat(kTeam, "Team", 5);
  start();
  // Ann and Bob are announced one by one instead of by a sync, which would list Team as well. Team
  // must stay on the page yet unlisted for the first half of the test.
  send(ChatAddedEvent{run(client->getChatById(kAnn))});
  send(ChatAddedEvent{run(client->getChatById(kBob))});
  waitUntil([&] { return dialog(kBob) != nullptr; }, kDeadline);
  int unreadEvents = 0;
  bool marker = false;
  auto bus = stores->events.eventsStream().listen([&](const core::AppEventPtr& event) {
    if (dynamic_cast<const core::UpdatedUnreadCount*>(event.get())) ++unreadEvents;
    if (dynamic_cast<const core::UnfocusChat*>(event.get())) marker = true;
  });

  run(repository->markRead(toObjectId(WidModel::fromSerialized(kTeam))));
  EXPECT_EQ(run(client->getChatById(kTeam)).unreadCount, 0);
  // The bus delivers in send order: an event of that call comes before the marker.
  stores->events.sendEvent(core::UnfocusChat{});
  // That no event came cannot be waited for directly. Once the marker has arrived, an unread event
  // sent by the call above would already have been counted.
  waitUntil([&] { return marker; }, kDeadline);
  EXPECT_EQ(unreadEvents, 0);

  run(repository->markRead(toObjectId(WidModel::fromSerialized(kAnn))));
  waitUntil([&] { return unreadEvents >= 1; }, kDeadline);
  EXPECT_EQ(dialog(kAnn)->unreadCount(), 0);
  EXPECT_EQ(dialog(kBob)->unreadCount(), 4);
}

TEST_F(WaDialogsRepositoryTest, TheAppsMuteSettingMutesAndUnmutesTheChat) {
  addChat(kAnn, "Ann");
  start();
  syncPage();
  const auto id = toObjectId(WidModel::fromSerialized(kAnn));
  const auto mutes = [&] { return fake("mutes()"); };

  run(stores->muteStore->updateNotificationSettings({.dialogId = id, .muted = true}));
  // Waiting for each call before changing the setting again keeps the calls in a known order for
  // the indexed checks below.
  waitUntil([&] { return mutes().size() == 1; }, kDeadline);
  run(stores->muteStore->updateNotificationSettings({.dialogId = id, .muted = false}));
  waitUntil([&] { return mutes().size() == 2; }, kDeadline);
  const auto until = QDateTime::fromSecsSinceEpoch(1'900'000'000);
  run(stores->muteStore->updateNotificationSettings({.dialogId = id, .mutedUntil = until}));
  waitUntil([&] { return mutes().size() == 3; }, kDeadline);

  const auto calls = mutes();
  // A mute without an end is passed as -1, an unmute as 0, and a mute with an end as that moment
  // in seconds since 1970.
  EXPECT_EQ(calls[0]["expiration"], -1);
  EXPECT_EQ(calls[1]["expiration"], 0);
  EXPECT_EQ(calls[2]["expiration"], 1'900'000'000);
  for (const auto& call : calls) EXPECT_EQ(call["chat"], kAnn);
}

TEST_F(WaDialogsRepositoryTest, SearchFindsATitleByItsFirstWordBestFirst) {
  addChat(kAnn, "Annika Lee");
  addChat(kBob, "Bob Stone");
  addChat(kTeam, "");
  start();
  syncPage();

  // The query is in capitals while the title is "Annika Lee", so letter case must not matter. The
  // untitled chat is there to show that an empty title neither matches nor breaks the search.
  const auto found = run(repository->searchDialogs("ANNIKA"));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->id(), toObjectId(WidModel::fromSerialized(kAnn)));
  EXPECT_GE(found[0]->score(), WaDialogsRepository::kMinSearchScore);
  EXPECT_TRUE(run(repository->searchDialogs("zzz")).empty());
}

TEST_F(WaDialogsRepositoryTest, LogoutEmptiesTheListAndEndsItsDialogs) {
  addChat(kAnn, "Ann");
  start();
  syncPage();
  // This pointer keeps the entity alive after the list lets go of it, so the test can still change
  // it and see whether its listener hears.
  const auto ann = dialog(kAnn);
  int changes = 0;
  auto watching = ann->addListener([&] { ++changes; });

  send(LogoutEvent{{LogoutReason::logout}});
  waitUntil([&] { return repository->dialogs().value()->empty(); }, kDeadline);
  EXPECT_EQ(dialog(kAnn), nullptr);
  // Only what follows the log-out counts: the sync's refresh may still have changed it before.
  changes = 0;
  ann->updateUnreadCount(7);
  EXPECT_EQ(changes, 0) << "a dialog left after the log-out still notifies";
}

TEST_F(WaDialogsRepositoryTest, ACreatedChatIsListedFirstAndOnce) {
  addChat(kAnn, "Ann");
  addChat(kBob, "Bob");
  start();
  // Announcing Ann alone leaves Bob unknown, so the insert below has to fetch him and put him
  // ahead of a chat already listed.
  send(ChatAddedEvent{run(client->getChatById(kAnn))});
  waitUntil([&] { return dialog(kAnn) != nullptr; }, kDeadline);

  const auto id = run(repository->insertCreatedDialog(WidModel::fromSerialized(kBob)));
  EXPECT_EQ(id, toObjectId(WidModel::fromSerialized(kBob)));
  EXPECT_EQ(titles(), QStringList({"Bob", "Ann"}));
  // The page announcing the chat as well leaves it listed once.
  send(ChatAddedEvent{run(client->getChatById(kBob))});
  run(repository->insertCreatedDialog(WidModel::fromSerialized(kBob)));
  EXPECT_EQ(titles(), QStringList({"Bob", "Ann"}));
}

// A list a listener keeps stays as it was published while the repository goes on changing its
// own: a created chat, the sync's additions and end, a removed chat and an added one.
TEST_F(WaDialogsRepositoryTest, AListAListenerKeptStaysAsPublishedThroughEveryChange) {
  addChat(kAnn, "Ann");
  addChat(kBob, "Bob");
  addChat(kTeam, "Team");
  addChat(kChat, "Cy");
  start();
  std::vector<std::pair<WaDialogsRepository::DialogListPtr, QStringList>> kept;
  // Stores each published list together with a copy of its titles at that moment, to compare the
  // two at the end.
  auto keeping = repository->dialogs().listen([&](const auto& listed) {
    QStringList shown;
    for (const auto& dialog : *listed) shown << dialog->primaryInfo()->title().value_or("");
    kept.emplace_back(listed, shown);
  });

  run(repository->insertCreatedDialog(WidModel::fromSerialized(kChat)));
  syncPage();
  send(ChatRemovedEvent{WidModel::fromSerialized(kBob)});
  // The created chat went in front and the sync added the other three behind it in page order; Bob
  // is now gone. Announced again, he goes to the end, unlike a created chat.
  waitUntil([&] { return titles() == QStringList({"Cy", "Ann", "Team"}); }, kDeadline);
  send(ChatAddedEvent{run(client->getChatById(kBob))});
  waitUntil([&] { return titles() == QStringList({"Cy", "Ann", "Team", "Bob"}); }, kDeadline);
  run(repository->sync());

  EXPECT_EQ(titles(), QStringList({"Cy", "Ann", "Team", "Bob"}));
  // One publish each for the created chat, the sync's additions, that sync's end, the removal, the
  // added chat and the end of the last sync, which finds nothing new: 6.
  ASSERT_EQ(kept.size(), 6u);
  for (const auto& [list, shown] : kept) {
    QStringList now;
    for (const auto& dialog : *list) now << dialog->primaryInfo()->title().value_or("");
    // Were a published list changed in place, the first one kept, which held just "Cy", would by
    // now show the later chats too.
    EXPECT_EQ(now, shown);
  }
}

}  // namespace
}  // namespace lumra::whatsapp
