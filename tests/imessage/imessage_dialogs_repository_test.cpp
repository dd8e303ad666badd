/*
 * Drives an iMessage dialogs repository over a fixture chat database and checks what it publishes,
 * sends and leaves behind. Tests write chats and messages first, then await a sync and compare the
 * published list, its titles and its previews. Those that work on one chat also wait for that
 * chat's message list, which becomes ready on its own after the sync. Time is a simulated clock
 * that tests move themselves, so timeouts and pauses pass only when advanced. The closing tests
 * need no repository: they turn single message models into dialog previews.
 */
#include "imessage/module/imessage_dialogs_repository.h"

#include <gtest/gtest.h>

#include <QImage>

#include "core/db/connection.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ui/chats_text_styles.h"
#include "core/ui/theme.h"
#include "core/uncaught_errors.h"
#include "dialogs_fixture.h"
#include "imessage/module/imessage_dialog_preview.h"
#include "imessage/module/unconfirmed_send_error.h"
#include "testing/messages_fixture/messages_scenarios.h"

namespace lumra::imessage {
namespace {

using lumra::testing::await;
using lumra::testing::waitUntil;

// Turns an exception into a value, so a caller can poll for the end of a task instead of blocking
// on it. The outcome stays empty while the task runs, then holds "done" or the error text. The
// pointer is written after suspension, so its target must outlive the returned task.
QCoro::Task<> recordOutcome(QCoro::Task<> task, std::optional<QString>* outcome) {
  try {
    co_await std::move(task);
    *outcome = "done";
  } catch (const std::exception& error) {
    *outcome = QString::fromUtf8(error.what());
  }
}

// Adds to the dialogs fixture what these tests share. The fixture's own chat, `chatGuid`, is
// listed only in tests that put a message into it, which is why some counts include it and others
// do not.
class IMessageDialogsRepositoryTest : public DialogsFixture {
 protected:
  // `count` one-to-one chats, the first the newest, a minute apart.
  void addChats(int count) {
    // Chat i is dated i minutes before `base`, so person0 is the newest and, with 25 chats,
    // person24 is 24 minutes older. The same i indexes `chatRows`, which lets a test write into a
    // chosen chat later.
    for (int i = 0; i < count; ++i)
      chatRows.push_back(
          addPersonalChat("person" + std::to_string(i) + "@example.com", base.addSecs(-60 * i)));
  }
  // Sizes of the lists published while `work` ran.
  std::vector<std::size_t> publications(IMessageDialogsRepository& dialogs,
                                        const std::function<void()>& work) {
    // Listening does not report the value already there: a second sync that publishes once gives
    // one size, not two. What is published after `work` returns is not counted, so `work` has to
    // await its sync.
    std::vector<std::size_t> sizes;
    // The subscription is held in a local so that it lasts across `work` and ends with this call,
    // before the vector it writes to is gone.
    auto listening =
        dialogs.dialogs().listen([&](const auto& listed) { sizes.push_back(listed->size()); });
    work();
    return sizes;
  }
  // Waits until every dialog is titled from the people directory or its group record.
  static void waitForTitles(IMessageDialogsRepository& dialogs) {
    // A default primary info is the placeholder a dialog carries until its title is found. The
    // list is read anew at each poll, since a publication may have replaced it. An empty list
    // passes at once, so this is called after a sync or it proves nothing.
    waitUntil([&] {
      for (const auto& dialog : *dialogs.dialogs().value())
        if (dynamic_cast<core::DefaultDialogPrimaryInfo*>(dialog->primaryInfo().get()))
          return false;
      return true;
    });
  }

  // Destroys the dialogs, then the participants, as the module does, and answers what reached
  // the uncaught-error handler once the worker has answered everything they had asked.
  std::vector<std::string> uncaughtAfterTeardown(
      std::unique_ptr<IMessageDialogsRepository>& dialogs) {
    // Takes the caller's pointer by reference and leaves it empty. The handler goes in before
    // anything is destroyed, so errors raised by the destruction itself are collected too.
    std::vector<std::string> uncaught;
    // Takes the handler out again even when an await below throws. It is declared after
    // `uncaught`, so it is destroyed first and the handler never outlives the vector it captures.
    const struct Restore {
      ~Restore() { core::setUncaughtErrorHandler({}); }
    } restore;
    core::setUncaughtErrorHandler([&](const std::string& context, std::exception_ptr error) {
      uncaught.push_back(context + ": " + core::describeError(error));
    });
    dialogs.reset();
    participants.reset();
    // Queries are answered in order: each look-up lets every pending task take one more step,
    // and none takes more than two before it meets what is gone.
    for (int step = 0; step < 3; ++step) await(trivane->getChatRowIdByGuid(chatGuid));
    // The last look-up may have resumed tasks whose remaining work is still queued in the event
    // loop; running it now lets a late error reach the vector before it is returned.
    lumra::testing::pumpEvents();
    return uncaught;
  }

  // Runs `task` to its end, moving the clock past the saves and periods it waits for; answers
  // "done" or its error.
  QString drive(QCoro::Task<> task) {
    // The task runs beside the polling loop rather than being awaited, because an await would
    // block on timers that only this loop can fire.
    std::optional<QString> outcome;
    auto running = recordOutcome(std::move(task), &outcome);
    waitUntil([&] {
      // Each poll moves the clock by one save pause, and only while a timer is waiting, so time
      // does not run ahead of a task that is still busy with queries. Once the outcome is set the
      // clock stands still, and timers left over stay pending for the caller.
      if (!outcome && clock.activeTimers() > 0) clock.advance(Trivane::kSavePause);
      return outcome.has_value();
    });
    return *outcome;
  }
  // The dialogs with the chat's list loaded past its first message.
  std::unique_ptr<IMessageDialogsRepository> openDialogs() {
    // The state pointer may be null until the chat's list exists, so it is tested first. Older
    // messages are asked for only when the first load has ended.
    auto dialogs = makeDialogs(*trivane);
    await(dialogs->sync());
    waitUntil([&] {
      const auto* state = dialogs->messagesState(chatDialogId);
      return state && state->isInitialized() && !state->isLoading();
    });
    loadMore(*dialogs->messagesState(chatDialogId));
    return dialogs;
  }
  // The pointer leads into the state's own items, so it holds only until that list changes; look
  // it up again after any step that may alter the list. Null means no send is waiting for a retry.
  static const UnsentMessageChatItem* unsentItem(const IMessageChatMessagesState& state) {
    for (const auto& item : state.items())
      if (const auto* unsent = std::get_if<UnsentMessageChatItem>(&item)) return unsent;
    return nullptr;
  }
  // The thread of each of the user's own messages of `text`, oldest first ("" outside one).
  QStringList sentThreads(const QString& text) {
    // Gives one entry per row, so a message sent twice shows as two entries and fails a comparison
    // with a single thread. COALESCE turns the NULL of a message outside a thread into an empty
    // string, and ROWID order is the order of insertion.
    auto rows = messages().writer().query(
        "SELECT COALESCE(thread_originator_guid, '') FROM message WHERE text = ? AND is_from_me = "
        "1 "
        "ORDER BY ROWID",
        text);
    QStringList threads;
    while (rows.step()) threads << rows.get<QString>(0);
    return threads;
  }

  // An hour in the past, which leaves room for messages dated after it that are still not in the
  // future.
  const QDateTime base = QDateTime::currentDateTimeUtc().addSecs(-3600);
  const core::UnifiedObjectId chatDialogId = IMessageObjectId(chatGuid);
  std::vector<std::int64_t> chatRows;
};

// With 25 chats and pages of ten the list is published at 10, 20 and 25 entries, so the newest
// chats can show before the whole database is read.
TEST_F(IMessageDialogsRepositoryTest, TheFirstSyncListsChatsTenAtATimeNewestFirst) {
  addChats(25);
  // A chat without messages is not listed: the last publication has 25 entries, not 26.
  messages().addChat(
      {.guid = "iMessage;-;silent@example.com", .chatIdentifier = "silent@example.com"});
  auto dialogs = makeDialogs(*trivane);
  // A list someone keeps stays as published while the next pages go on.
  IMessageDialogsRepository::DialogListPtr kept;
  auto keeping = dialogs->dialogs().listen([&](const auto& listed) {
    if (!kept) kept = listed;
  });
  const auto sizes = publications(*dialogs, [&] { await(dialogs->sync()); });

  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 20, 25}));
  // The first list still has ten entries after the later pages, so a publication is a new list and
  // not a growing shared one. The dialogs themselves are shared: both fronts compare equal as
  // pointers.
  ASSERT_EQ(kept->size(), 10u);
  EXPECT_EQ(kept->front(), dialogs->dialogs().value()->front());
  // Unread events may arrive after the sync has answered, so the queue is run before checking that
  // there were none. A first sync reports no change although its chats hold unread messages.
  lumra::testing::pumpEvents();
  EXPECT_EQ(stores.unreadCountEvents, 0);
  EXPECT_EQ(dialogs->syncStatus().value(), core::DialogsSyncStatus::done);
  const auto& listed = *dialogs->dialogs().value();
  EXPECT_EQ(listed.front()->id(),
            core::UnifiedObjectId(IMessageObjectId("iMessage;-;person0@example.com")));
  EXPECT_EQ(listed.back()->id(),
            core::UnifiedObjectId(IMessageObjectId("iMessage;-;person24@example.com")));
  EXPECT_EQ(listed.front()->unreadCount(), 1);
  EXPECT_EQ(listed.front()->lastMessagePreview()->messageText(), "hello");
}

TEST_F(IMessageDialogsRepositoryTest,
       ANewMessageMovesItsChatToTheTopInOnePageAndReachesTheListeners) {
  addChats(25);
  auto dialogs = makeDialogs(*trivane);
  await(dialogs->sync());
  // Newest first puts person4 at index 4, the chat that `chatRows[4]` writes to below.
  const auto fifth = dialogs->dialogs().value()->at(4)->id();
  // The chat's message list has to be ready before the new row is written; otherwise the row could
  // come in with the first load instead of as a new message.
  waitUntil([&] {
    const auto* state = dialogs->messagesState(fifth);
    return state && state->isInitialized();
  });
  std::vector<core::NewMessageData> heard;
  auto listening = dialogs->addNewMessageCallback(
      [&](const core::NewMessageData& data) { heard.push_back(data); });

  // Dated now, about an hour after `base`, so it is newer than every message from `addChats` and
  // its chat must move from fifth place to first.
  messages().addMessage({.guid = "fresh",
                         .chats = {chatRows[4]},
                         .date = testing::messagesDate(QDateTime::currentDateTimeUtc()),
                         .text = "Are you coming?",
                         .handleId = messages().addHandle({"person4@example.com"})});
  const auto sizes = publications(*dialogs, [&] { await(dialogs->sync()); });

  // Still 25 entries, published once: the run stops after the page that holds the change. Reading
  // on would add further publications, as in the first sync.
  EXPECT_EQ(sizes, std::vector<std::size_t>{25}) << "one page read";
  const auto& top = *dialogs->dialogs().value()->front();
  EXPECT_EQ(top.id(), fifth);
  // One unread message from the setup and the new one.
  EXPECT_EQ(top.unreadCount(), 2);
  EXPECT_EQ(top.lastMessagePreview()->messageText(), "Are you coming?");
  waitUntil([&] { return stores.unreadCountEvents == 1; });
  waitUntil([&] { return !heard.empty(); });
  EXPECT_EQ(heard.front().text, "Are you coming?");
  EXPECT_EQ(heard.front().dialogId, fifth);
}

// Four sync requests end in two runs: the first starts one, and the three made meanwhile share a
// single further run. That further run is needed because the current one may already have read
// past a change they were made for.
TEST_F(IMessageDialogsRepositoryTest,
       RequestsDuringARunCauseOneMoreRunAndLookUpsWaitOnlyForTheCurrent) {
  addChats(3);
  auto dialogs = makeDialogs(*trivane);
  int runs = 0;
  int done = 0;
  auto counting = dialogs->syncStatus().listen([&](core::DialogsSyncStatus status) {
    if (status == core::DialogsSyncStatus::inProgress) ++runs;
    if (status == core::DialogsSyncStatus::done) ++done;
  });
  bool firstAnswered = false;
  int doneWhenLookedUp = -1;
  // The coroutine gets its state as parameters, which live in its own frame. Captures would be
  // read from the lambda object, which a coroutine does not keep alive.
  auto first = [](IMessageDialogsRepository& d, bool& answered) -> QCoro::Task<> {
    co_await d.sync();
    answered = true;
  };
  // Notes how many runs had finished at the moment the look-up resumed, which tells whether it
  // waited for one run or for both.
  auto lookUp = [](IMessageDialogsRepository& d, int& done, int& seen) -> QCoro::Task<> {
    co_await d.getDialogById(IMessageObjectId("iMessage;-;person1@example.com"));
    seen = done;
  };
  core::fireAndForget(first(*dialogs, firstAnswered), "first");
  for (int i = 0; i < 3; ++i) core::fireAndForget(dialogs->sync(), "again");
  core::fireAndForget(lookUp(*dialogs, done, doneWhenLookedUp), "look-up");
  waitUntil([&] { return firstAnswered; });

  EXPECT_EQ(runs, 2);
  // Checked as soon as the first caller is answered, so that caller waited for the further run as
  // well. The look-up saw 1: it went on after the current run and did not wait for the second.
  EXPECT_EQ(done, 2);
  EXPECT_EQ(doneWhenLookedUp, 1);
  EXPECT_NE(await(dialogs->getDialogById(IMessageObjectId("iMessage;-;person1@example.com"))),
            nullptr);
}

TEST_F(IMessageDialogsRepositoryTest, DialogsAreTitledFromThePeopleDirectoryOrTheGroupRecord) {
  knownPerson("Dana Whitfield");
  add(base, "hi");
  // Four members but no name, so the title is made from people. It stops at the third, giving
  // "Ann, Bo, Cy" without "Di".
  const auto unnamed = testing::addGroupChat(messages(), "iMessage;+;chat42",
                                             {"+15550101", "+15550102", "+15550103", "+15550104"},
                                             base.addSecs(-60), std::nullopt);
  testing::addGroupChat(messages(), "iMessage;+;chat43", {"+15550105"}, base.addSecs(-120),
                        "Weekend plans");
  const char* names[] = {"Ann", "Bo", "Cy", "Di"};
  for (int i = 0; i < 4; ++i)
    await(people.fetchParticipantByMessengerParticipant(
        IMessageObjectId(QString::fromStdString(unnamed.members[i])), names[i], {}, {}));
  auto dialogs = makeDialogs(*trivane);
  await(dialogs->sync());
  waitForTitles(*dialogs);

  // A group's own name, once its list reads it, wins over the one made of its people.
  waitUntil([&] { return titles(*dialogs).back() == "Weekend plans"; });
  EXPECT_EQ(titles(*dialogs), QStringList({"Dana Whitfield", "Ann, Bo, Cy", "Weekend plans"}));
  // The look-up passes another default name and still gets the composed one, so the title was
  // stored in the group's record and the argument does not replace it.
  EXPECT_EQ(
      await(stores.groups->getGroup(IMessageObjectId("iMessage;+;chat42"), "other")).defaultName,
      "Ann, Bo, Cy");
}

TEST_F(IMessageDialogsRepositoryTest, SearchIgnoresCaseAndDropsWeakMatches) {
  addChats(2);
  await(people.fetchParticipantByMessengerParticipant(IMessageObjectId("person0@example.com"),
                                                      "Marguerite Okafor", {}, {}));
  await(people.fetchParticipantByMessengerParticipant(IMessageObjectId("person1@example.com"),
                                                      "Tobias Lindqvist", {}, {}));
  auto dialogs = makeDialogs(*trivane);
  await(dialogs->sync());
  // Search is checked against names from the directory, so it must not run while dialogs still
  // carry placeholder titles.
  waitForTitles(*dialogs);

  struct Case {
    QString query;
    QStringList found;
  };
  const Case cases[] = {{"MARGUERITE OKAFOR", {"Marguerite Okafor"}},
                        {"lindqvist", {"Tobias Lindqvist"}},
                        {"zzzz", {}}};
  for (const auto& c : cases) {
    const auto found = await(dialogs->searchDialogs(c.query));
    QStringList shown;
    for (const auto& dialog : found) {
      shown << *dialog->primaryInfo()->title();
      EXPECT_GE(*dialog->score(), IMessageDialogsRepository::kMinSearchScore);
    }
    // Only the best match is compared, since weaker ones above the minimum score may follow it.
    // For the query without a match the first entry of the result must be missing too, so there
    // the whole result has to be empty.
    EXPECT_EQ(shown.mid(0, 1), c.found) << c.query.toStdString() << " best first";
  }
  EXPECT_EQ(*await(dialogs->searchDialogs("marguerite okafor")).front()->score(), 100);
}

// Replies to the last reply of a thread, not to its start. Threads are one level deep, so the
// quoted message must be the originator and not the reply that was chosen.
TEST_F(IMessageDialogsRepositoryTest, AReplyInsideAThreadQuotesItsOriginator) {
  const auto thread = testing::addThread(messages(), chatRow, handle, base);
  auto dialogs = makeDialogs(*trivane);
  await(dialogs->sync());
  const core::UnifiedObjectId dialogId = IMessageObjectId(chatGuid);
  waitUntil([&] {
    const auto* state = dialogs->messagesState(dialogId);
    return state && state->isInitialized() && !state->isLoading();
  });
  auto* state = dialogs->messagesState(dialogId);
  loadMore(*state);

  await(dialogs->sendReplyTextMessage(
      dialogId, "Count me in", IMessageObjectId(QString::fromStdString(thread.replies.back()))));
  const auto quoted = std::ranges::find_if(state->items(), [](const ChatItemState& item) {
    const auto* temporary = temporaryItemOf(item);
    return temporary && temporary->replyToMessage;
  });
  // The sending item goes once the list sees the reply; until then it quotes the thread's start.
  if (quoted != state->items().end()) {
    EXPECT_EQ(temporaryItemOf(*quoted)->replyToMessage->guid.toStdString(), thread.originator);
  }
  // A reply to a message that cannot be found is refused with a state error rather than sent
  // outside a thread.
  EXPECT_THROW(await(dialogs->sendReplyTextMessage(dialogId, "x", IMessageObjectId("unknown"))),
               core::StateError);
}

TEST_F(IMessageDialogsRepositoryTest, AFailedTapbacksTemporaryReactionGoesHalfASecondLater) {
  const auto target = add(base, "Lunch?");
  auto dialogs = makeDialogs(*trivane);
  await(dialogs->sync());
  const core::UnifiedObjectId dialogId = IMessageObjectId(chatGuid);
  waitUntil([&] {
    const auto* state = dialogs->messagesState(dialogId);
    return state && state->isInitialized();
  });
  auto& reactions = dialogs->messagesState(dialogId)->reactions();
  const QString guid = QString::fromStdString(target);
  // A message without reactions may have no list at all, which counts as zero.
  const auto temporaryCount = [&] {
    const auto& shown = reactions.value(guid);
    return shown ? std::ranges::count_if(*shown, [](const auto& r) { return r.isTemporary; }) : 0;
  };

  // The custom sticker kind makes the toggle fail. The temporary reaction is placed before the
  // attempt and outlasts the error, so the count is still 1 right afterwards.
  EXPECT_THROW(await(dialogs->toggleReaction(dialogId, IMessageObjectId(guid),
                                             {.kind = MessageReactionType::Kind::customSticker})),
               std::exception);
  EXPECT_EQ(temporaryCount(), 1);
  // The linger has to be on the clock before time is moved. An advance made earlier would not
  // count towards it, and the check at the exact millisecond below would fail.
  waitUntil([&] { return clock.activeTimers() == 1; });
  // Stops one millisecond short, where the reaction must still show; the next millisecond
  // completes the period and it must go.
  clock.advance(IMessageDialogsRepository::kTemporaryReactionLinger - std::chrono::milliseconds(1));
  lumra::testing::pumpEvents();
  EXPECT_EQ(temporaryCount(), 1);
  clock.advance(std::chrono::milliseconds(1));
  waitUntil([&] { return temporaryCount() == 0; });
}

TEST_F(IMessageDialogsRepositoryTest, GoingAwayWhileChatsAreTitledLeavesNoUncaughtError) {
  // Ten chats and the group make eleven, one more than a page, so the first publication comes
  // while the sync still has a page to read.
  addChats(10);
  testing::addGroupChat(messages(), "iMessage;+;chat7", {"+15550101", "+15550102"}, base,
                        std::nullopt);
  auto dialogs = makeDialogs(*trivane);
  bool published = false;
  auto listening = dialogs->dialogs().listen([&](const auto&) { published = true; });
  core::fireAndForget(dialogs->sync(), "syncing");
  waitUntil([&] { return published; });
  listening.cancel();
  // Taken before the teardown, because the list goes with the repository. At least one placeholder
  // title shows that look-ups were still pending when everything was destroyed.
  const bool titling = std::ranges::any_of(*dialogs->dialogs().value(), [](const auto& dialog) {
    return dynamic_cast<core::DefaultDialogPrimaryInfo*>(dialog->primaryInfo().get()) != nullptr;
  });

  EXPECT_EQ(uncaughtAfterTeardown(dialogs), std::vector<std::string>{});
  EXPECT_TRUE(titling) << "every binding ended before the teardown; nothing was tried";
}

TEST_F(IMessageDialogsRepositoryTest, AFailedReplyIsRetriedInItsThreadWhateverIsLoaded) {
  // The thread began further back than the loaded pages reach.
  const auto originator = add(base, "Who is in for Friday?");
  // More messages than one page holds separate the thread's start from the reply, so the
  // originator has to be found without being among the loaded items.
  messages().batch([&] {
    for (int i = 1; i <= IMessageChatMessagesState::kPageSize + 10; ++i)
      add(base.addSecs(i), "filler " + std::to_string(i));
  });
  const auto replied = add(base.addSecs(600), "Me!", false, [&](testing::FixtureMessage& m) {
    m.threadOriginatorGuid = originator;
    m.threadOriginatorPart = "0:0:10";
  });
  const QString thread = QString::fromStdString(originator);
  const struct {
    const char* name;
    bool restart;
  } cases[] = {{"live", false}, {"after a restart", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own text, so counting sent rows by text leaves out the row of the case
    // before.
    const QString text = QStringLiteral("Count me in, ") + c.name;
    auto dialogs = openDialogs();
    // Messages stays behind another app: the plug-in presses nothing and says so.
    sim.app.inject(testing::SimulatedFailure::staysBehind);
    sim.app.setFrontmost(false);
    EXPECT_ANY_THROW(await(dialogs->sendReplyTextMessage(
        chatDialogId, text, IMessageObjectId(QString::fromStdString(replied)))));
    // Its confirmation runs out first: the saves it forces would close what the retry opens.
    settle(*trivane);
    if (c.restart) {
      // The old repository is destroyed before the next one is made, so the unsent item can come
      // only from the stored sends and not from memory.
      dialogs.reset();
      dialogs = openDialogs();
    }
    // A restored item shows once the stored sends are read.
    waitUntil([&] { return unsentItem(*dialogs->messagesState(chatDialogId)) != nullptr; });
    const auto* unsent = unsentItem(*dialogs->messagesState(chatDialogId));
    ASSERT_TRUE(unsent->replyToMessage);
    // The failed item quotes the thread's start although the reply was made to a later message.
    // The retry works from this item, so it must already name the thread.
    EXPECT_EQ(unsent->replyToMessage->guid, thread);

    sim.app.stateFile().update([](testing::SimulatedMessagesState& s) { s.failures.clear(); });
    sim.app.setFrontmost(true);
    // Remembers the scripts run so far; the loop below looks only at those the retry added. None
    // may be a plain "send", and the single entry from `sentThreads` shows one message inside the
    // thread.
    const auto scripts = runs();
    EXPECT_EQ(drive(dialogs->retryToSendMessage(chatDialogId, unsent->id)), "done");
    EXPECT_EQ(sentThreads(text), QStringList{thread});
    for (const auto& run : runs().mid(scripts.size()))
      EXPECT_FALSE(run.startsWith("send ")) << run.toStdString();
    // A save the retry's confirmation began before its reply showed would bring Messages to the
    // front during the next case.
    settle(*trivane);
  }
}

TEST_F(IMessageDialogsRepositoryTest, AReplyConfirmedOnlyAfterItsPeriodsIsNotSentAgainOnRetry) {
  const auto target = add(base, "Lunch?");
  auto dialogs = openDialogs();
  // Messages writes the reply only at the save after its three periods.
  sim.app.stateFile().update([](testing::SimulatedMessagesState& s) {
    // Saves are held back past the whole wait for confirmation: with three periods this makes 1 +
    // 2 * 3 = 7 saves. The send then ends as unconfirmed although the reply is only late.
    s.deferredSave = true;
    s.savesHeldBack = 1 + 2 * Trivane::kMessagePeriods;
  });
  EXPECT_EQ(drive(dialogs->sendReplyTextMessage(chatDialogId, "Count me in",
                                                IMessageObjectId(QString::fromStdString(target)))),
            UnconfirmedSendError::kMessage);
  const auto& state = *dialogs->messagesState(chatDialogId);
  const auto* unsent = unsentItem(state);
  ASSERT_NE(unsent, nullptr);

  EXPECT_EQ(drive(dialogs->retryToSendMessage(chatDialogId, unsent->id)), "done");
  // One entry means the retry found the reply written late and did not send another.
  EXPECT_EQ(sentThreads("Count me in"), QStringList{QString::fromStdString(target)});
  EXPECT_EQ(unsentItem(state), nullptr);
  // The stored send must go along with the item on screen, or it would be restored as unsent the
  // next time the chat is opened.
  EXPECT_TRUE(await(trivane->getTemporaryMessages(chatGuid)).empty());
}

TEST_F(IMessageDialogsRepositoryTest, ASendWhoseRowCannotBeStoredTurnsUnsentAndSendsNothing) {
  add(base, "Lunch?");
  auto dialogs = makeDialogs(*trivane);
  await(dialogs->sync());
  const core::UnifiedObjectId dialogId = IMessageObjectId(chatGuid);
  waitUntil([&] {
    const auto* state = dialogs->messagesState(dialogId);
    return state && state->isInitialized() && !state->isLoading();
  });
  const auto& state = *dialogs->messagesState(dialogId);
  // Copied while the front is still a real message; after the first failed send an unsent item
  // stands there and this `std::get` would throw.
  const auto newest = std::get<MessageChatItem>(state.items().front()).message->guid;
  // The trigger is part of the database's schema, so it also acts on the connection the repository
  // uses. ABORT makes each insert of a temporary message fail while the rest of the database keeps
  // working.
  core::db::Connection::open(localDb().toStdString())
      .exec(
          "CREATE TRIGGER refuse BEFORE INSERT ON temporary_messages "
          "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  const auto scripts = runs();
  const auto messagesInChatDb = [&] {
    auto counting = messages().writer().query("SELECT COUNT(*) FROM message");
    counting.step();
    return counting.get<std::int64_t>(0);
  };
  const auto before = messagesInChatDb();

  struct Case {
    const char* name;
    std::function<QCoro::Task<>()> send;
  };
  // The sends are wrapped in functions so that each starts in its own turn of the loop, not when
  // the table is built.
  const Case cases[] = {
      {"a text", [&] { return dialogs->sendTextMessage(dialogId, "Sure"); }},
      {"a reply",
       [&] { return dialogs->sendReplyTextMessage(dialogId, "Sure", IMessageObjectId(newest)); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_ANY_THROW(await(c.send()));
    EXPECT_TRUE(std::holds_alternative<UnsentMessageChatItem>(state.items().front()))
        << "offered for another try";
  }
  // No script was run and no message row was added, so storing the send comes first and its
  // failure stops everything after it.
  EXPECT_EQ(runs(), scripts);
  EXPECT_EQ(messagesInChatDb(), before);
}

TEST_F(IMessageDialogsRepositoryTest, TheListsGoAFewPerTurnOnceTheRepositoryWent) {
  constexpr auto perTurn = IMessageDialogsRepository::kChatsFreedPerTurn;
  // One and a half shares, for example 30 chats for a share of 20: too many for one turn, so the
  // freeing has to be spread out.
  const std::size_t chats = perTurn + perTurn / 2;
  addChats(static_cast<int>(chats) - 1);  // and the fixture's own
  add(base, "hello");
  auto dialogs = makeDialogs(*trivane);
  await(dialogs->sync());
  waitUntil([&] {
    const auto& states = dialogs->messagesStates();
    return states.size() == chats && std::ranges::none_of(states, [](const auto& entry) {
             return entry.second->isLoading();
           });
  });
  // Weak pointers watch the lists without keeping them alive, so an expired one means that list
  // was really freed.
  std::vector<std::weak_ptr<IMessageChatMessagesState>> lists;
  for (const auto& [guid, state] : dialogs->messagesStates()) lists.push_back(state);
  const auto left = [&] {
    return static_cast<std::size_t>(
        std::ranges::count_if(lists, [](const auto& list) { return !list.expired(); }));
  };
  const auto disposed = [&] {
    return static_cast<std::size_t>(std::ranges::count_if(lists, [](const auto& list) {
      const auto state = list.lock();
      return state && state->isDisposed();
    }));
  };

  dialogs.reset();
  participants.reset();
  EXPECT_EQ(left(), chats) << "none in the turn the repository went";
  // Its turn stays short whatever the number of chats: the lists are cut all at once.
  EXPECT_EQ(disposed(), 0u) << "nor was any list disposed there, one by one";
  std::vector<std::size_t> freedPerTurn;
  // Each pass of the event loop counts as one turn. Since a turn must free at least one list, as
  // many turns as chats are enough, and the bound ends the loop if freeing stalls.
  for (std::size_t turn = 0; turn < chats && left() > 0; ++turn) {
    const auto before = left();
    QCoreApplication::processEvents();
    freedPerTurn.push_back(before - left());
  }
  // Fewer than their share when a turn's budget runs out first, on a loaded machine.
  EXPECT_EQ(left(), 0u);
  EXPECT_GE(freedPerTurn.size(), 2u);
  for (const auto freed : freedPerTurn) {
    EXPECT_GE(freed, 1u);
    EXPECT_LE(freed, perTurn);
  }
}

TEST(IMessageDialogPreviewTest, ThePreviewNamesWhatAMessageWithoutTextCarries) {
  const auto file = [](const char* name, const char* mime) {
    return AttachmentModel{.filePath = QString("~/Library/Messages/Attachments/") + name,
                           .transferName = name,
                           .mimeType = QString(mime)};
  };
  struct Case {
    std::vector<AttachmentModel> attachments;
    QString text;
    QString preview;
  };
  const auto photo = file("IMG_1.jpeg", "image/jpeg");
  const auto pdf = file("Lease.pdf", "application/pdf");
  // Text wins over attachments. One voice message, known here by its type identifier alone, gets a
  // fixed label; one image shows as "Photo" and another file by its name, while several are
  // counted by kind. An attachment without a path gives an empty preview even though it has a
  // name.
  const Case cases[] = {
      {{}, "See you at 8", "See you at 8"},
      {{AttachmentModel{.filePath = QString("~/a.caf"),
                        .transferName = "Audio Message.caf",
                        .uti = QString("com.apple.coreaudio-format")}},
       "",
       "Audio Message"},
      {{photo}, "", "Photo"},
      {{photo, photo, photo}, "", "3 Photos"},
      {{pdf}, "", "Lease.pdf"},
      {{pdf, pdf, pdf}, "", "3 Files"},
      {{AttachmentModel{.transferName = "lost.png"}}, "", ""},
  };
  for (const auto& c : cases) {
    MessageModel message;
    message.guid = "m";
    // An empty text in the table stands for a message with no text set at all, not for one holding
    // an empty string.
    if (!c.text.isEmpty()) message.text = c.text;
    message.attachments = c.attachments;
    EXPECT_EQ(toLastMessagePreview(message)->messageText(), c.preview) << c.preview.toStdString();
  }
}

TEST(IMessageDialogPreviewTest, TheRichLineMarksTheUsersOwnMessageAndShowsAPictureOfAnImage) {
  lumra::testing::TempDir dir;
  QImage picture(40, 20, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // The picture has to exist on disk, since the preview embeds its pixels in the HTML as a data
  // URL instead of pointing to the file.
  ASSERT_TRUE(picture.save(dir.file("p.png")));
  const auto spanOf = [](const MessageModel& message) {
    return await(toLastMessagePreview(message)->getMessageSpan(
                     core::ui::ChatsTextStyles(core::ui::appTheme())))
        .html;
  };
  MessageModel mine;
  mine.text = "On my way";
  mine.isFromMe = true;
  MessageModel theirs;
  theirs.text = "Look";
  theirs.attachments = {AttachmentModel{
      .filePath = dir.file("p.png"), .transferName = "p.png", .mimeType = QString("image/png")}};

  const auto own = spanOf(mine);
  EXPECT_LT(own.indexOf("You: "), own.indexOf("On my way"));
  EXPECT_FALSE(spanOf(theirs).contains("You: "));
  EXPECT_TRUE(spanOf(theirs).contains("<img src=\"data:image/png;base64,")) << "a 16 px thumbnail";
}

}  // namespace
}  // namespace lumra::imessage
