/*
 * Checks the shared base of chat modules: logging out, disposal, dialog lists, new-message
 * callbacks and the paged participant lists. The fakes write their calls to a common log and then
 * pass them on to the base classes, so the order of entries shows how the real base code proceeds.
 * Participant pages come from a script after a trip through the event loop, which leaves a gap in
 * which tests can ask again or clear the data. The log is held by reference and has to be declared
 * before the objects that write to it.
 */
#include "core/chat_module/chat_module.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <chrono>
#include <map>
#include <stdexcept>

#include "core/chat_module/participants_list_state.h"
#include "core/ids/telegram_object_id.h"
#include "core/ids/temporary_object_id.h"
#include "support/test_support.h"

namespace lumra::core {
namespace {

using namespace std::chrono_literals;
using lumra::testing::await;
using lumra::testing::waitUntil;
using Log = std::vector<std::string>;

// Stands for a dialog whose disposal can be observed; the name tells in the log which one was
// disposed of and when.
struct FakeDialog {
  explicit FakeDialog(Log& log, std::string name) : log(log), name(std::move(name)) {}
  void dispose() { log.push_back("dispose " + name); }
  Log& log;
  std::string name;
};

// Each override logs before it calls the base, so the entries of dialogs disposed of by the base
// follow the repository's own. The using declaration makes publishDialogs callable from the tests.
class FakeDialogsRepository : public DialogsRepository<FakeDialog> {
 public:
  explicit FakeDialogsRepository(Log& log) : _log(log) {}
  using DialogsRepository::publishDialogs;

  QCoro::Task<> sync() override { co_return; }
  QCoro::Task<> sendMessage(std::shared_ptr<const SendMessageDTO>) override { co_return; }
  QCoro::Task<> markRead(UnifiedObjectId) override { co_return; }
  QCoro::Task<DialogList> searchDialogs(QString) override { co_return DialogList{}; }
  QCoro::Task<std::shared_ptr<FakeDialog>> getDialogById(UnifiedObjectId) override {
    co_return std::shared_ptr<FakeDialog>();
  }
  void clearData() override {
    _log.push_back("dialogs clearData");
    DialogsRepository::clearData();
  }
  void dispose() override {
    _log.push_back("dialogs dispose");
    DialogsRepository::dispose();
  }

 private:
  Log& _log;
};

// Answers each offset from a script; an offset without an answer fails once.
class FakeParticipantsRepository : public MessengerParticipantsRepository {
 public:
  explicit FakeParticipantsRepository(Log& log) : _log(log) {}

  std::map<int, std::vector<qint64>> pages;
  std::vector<int> requestedOffsets;

  QCoro::Task<std::vector<qint64>> getParticipantIds(UnifiedObjectId, int offset,
                                                     int limit) override {
    // Noted before the coroutine suspends, so the list holds requests in the order they were made,
    // including those whose answer is later dropped.
    requestedOffsets.push_back(offset);
    EXPECT_EQ(limit, kDefaultPageSize);
    co_await QCoro::sleepFor(0ms);  // answer later, as a database would
    const auto it = pages.find(offset);
    if (it == pages.end()) {
      // Stores an empty page before throwing, so a repeat for the same offset succeeds and at once
      // marks the end of the list.
      pages[offset] = {};
      throw std::runtime_error("offline");
    }
    co_return std::vector<qint64>(it->second);  // QCoro moves from an lvalue given to co_return
  }
  QCoro::Task<std::optional<UnifiedObjectId>> findDialogIdWithSameParticipants(
      std::vector<UnifiedObjectId>) override {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<UnifiedObjectId>> findPersonalDialogForParticipant(
      UnifiedObjectId) override {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<qint64>> getParticipantIdForPersonalDialog(UnifiedObjectId) override {
    co_return std::nullopt;
  }
  QCoro::Task<std::optional<qint64>> getParticipantId(UnifiedObjectId) override {
    co_return std::nullopt;
  }
  void clearData() override {
    _log.push_back("participants clearData");
    MessengerParticipantsRepository::clearData();
  }

 private:
  Log& _log;
};

class FakeSendLaterRepository : public SendLaterRepository {
 public:
  explicit FakeSendLaterRepository(Log& log) : _log(log) {}
  QCoro::Task<> addSendLaterMessage(CreateSendLaterMessageDto) override { co_return; }
  QCoro::Task<> changeSendLaterMessage(CreateSendLaterMessageDto, UnifiedObjectId) override {
    co_return;
  }
  QCoro::Task<> deleteSendLaterMessage(UnifiedObjectId, UnifiedObjectId) override { co_return; }
  void clearData() override {
    _log.push_back("sendLater clearData");
    SendLaterRepository::clearData();
  }

 private:
  Log& _log;
};

// A module assembled by the test: repositories that are not filled in are reported as null
// pointers, and the base class has to cope with that.
class FakeModule : public ChatModule<FakeDialog> {
 public:
  std::unique_ptr<FakeDialogsRepository> dialogs;
  std::unique_ptr<FakeParticipantsRepository> participants;
  std::unique_ptr<FakeSendLaterRepository> sendLater;

  MessengerId messengerId() const override { return MessengerId::telegram; }
  DialogsRepository<FakeDialog>* dialogsRepository() const override { return dialogs.get(); }
  MessengerParticipantsRepository* participantsRepository() const override {
    return participants.get();
  }
  SendLaterRepository* sendLaterRepository() const override { return sendLater.get(); }
  QCoro::Task<> init() override { co_return; }
  void registerMappers() override {}
  QCoro::Task<UnifiedObjectId> createChat(std::optional<QString>, QString,
                                          std::vector<UnifiedObjectId>, QStringList) override {
    co_return TemporaryObjectId("new");
  }
  QCoro::Task<bool> userIdentificatorIsValid(QString) override { co_return false; }
};

// Dialogs are cleared first, then delayed messages, then participants, and the status falls back
// to none at the very end. Listeners that react to the status therefore find the repositories
// already emptied.
TEST(ChatModule, LogoutEmptiesRepositoriesInOrderThenResetsStatus) {
  Log log;
  FakeModule module;
  module.dialogs = std::make_unique<FakeDialogsRepository>(log);
  module.participants = std::make_unique<FakeParticipantsRepository>(log);
  module.sendLater = std::make_unique<FakeSendLaterRepository>(log);
  module.status().set(ChatModuleStatus::ready);
  // Subscribed after the status was set to ready, so the log holds only the change made by the
  // logout.
  auto sub = module.status().listen(
      [&](const ChatModuleStatus& s) { log.push_back(logName(s).toStdString()); });

  await(module.logout());

  EXPECT_EQ(log, (Log{"dialogs clearData", "sendLater clearData", "participants clearData",
                      "ChatModuleStatus.none"}));
}

// With all three repositories null, each default operation must still complete, and logging out
// must reset the status all the same.
TEST(ChatModule, BaseMembersOfAModuleWithoutRepositories) {
  Log log;
  FakeModule module;
  EXPECT_EQ(module.status().value(), ChatModuleStatus::none);
  module.status().set(ChatModuleStatus::unauthorized);
  await(module.checkConnection());
  await(module.onAppWillClose());
  await(module.sendFcmToken("token"));
  await(module.logout());
  EXPECT_EQ(module.status().value(), ChatModuleStatus::none);
  module.dispose();
}

// Disposal differs from logging out: no repository is told to clear its data, and the dialogs
// repository disposes of the dialogs it published. The status set afterwards must not reach the
// listener, hence the count of 0.
TEST(ChatModule, DisposeEndsTheDialogsRepositoryAndTheStatusOnly) {
  Log log;
  FakeModule module;
  module.dialogs = std::make_unique<FakeDialogsRepository>(log);
  module.participants = std::make_unique<FakeParticipantsRepository>(log);
  module.sendLater = std::make_unique<FakeSendLaterRepository>(log);
  module.dialogs->publishDialogs({std::make_shared<FakeDialog>(log, "a")});
  int statusCalls = 0;
  auto sub = module.status().listen([&](const auto&) { ++statusCalls; });

  module.dispose();
  module.status().set(ChatModuleStatus::ready);

  EXPECT_EQ(log, (Log{"dialogs dispose", "dispose a"}));
  EXPECT_EQ(statusCalls, 0);
}

// Clearing publishes even when the list was empty before, so listeners hear about each clearing.
// The recorded sizes 0, 2, 0 stand for the first clearing, the publication and the second
// clearing.
TEST(DialogsRepository, ClearDataDisposesEntitiesAndAlwaysPublishesANewList) {
  Log log;
  FakeDialogsRepository repository(log);
  std::vector<size_t> published;
  auto sub =
      repository.dialogs().listen([&](const auto& list) { published.push_back(list->size()); });
  repository.clearData();
  EXPECT_EQ(published, (std::vector<size_t>{0}));

  repository.publishDialogs(
      {std::make_shared<FakeDialog>(log, "a"), std::make_shared<FakeDialog>(log, "b")});
  // Drops the entry of the first clearing, so that the log shows the second one alone.
  log.clear();
  repository.clearData();
  EXPECT_EQ(log, (Log{"dialogs clearData", "dispose a", "dispose b"}));
  EXPECT_EQ(published, (std::vector<size_t>{0, 2, 0}));
  EXPECT_EQ(repository.syncStatus().value(), DialogsSyncStatus::init);
}

TEST(DialogsRepository, NewMessageCallbacksRunInOrderOverASnapshot) {
  Log log;
  FakeDialogsRepository repository(log);
  const NewMessageData data{.messageId = TelegramObjectId(1), .dialogId = TelegramObjectId(2)};
  std::vector<std::string> calls;
  // Declared early because the first callback refers to both. The second is filled in after the
  // first is registered, which puts it behind the first in the order of calls.
  Subscription added, second;
  auto first = repository.addNewMessageCallback([&](const NewMessageData& d) {
    calls.push_back("first " + d.messageId.value().toStdString());
    second.cancel();      // removed while notifying: skipped
    if (!added.active())  // added while notifying: from the next message on
      added = repository.addNewMessageCallback([&](const auto&) { calls.push_back("added"); });
  });
  second = repository.addNewMessageCallback([&](const auto&) { calls.push_back("second"); });
  auto third = repository.addNewMessageCallback([&](const auto&) { calls.push_back("third"); });

  // In the first round the second callback is already cancelled when its turn comes, and the added
  // one is not yet in the snapshot, which leaves first and third. The next round takes a new
  // snapshot and ends with the added one.
  repository.notifyNewMessage(data);
  repository.notifyNewMessage(data);
  EXPECT_EQ(calls,
            (std::vector<std::string>{"first tg-1", "third", "first tg-1", "third", "added"}));

  calls.clear();
  auto failing = repository.addNewMessageCallback(
      [&](const auto&) -> void { throw std::runtime_error("callback failed"); });
  auto after = repository.addNewMessageCallback([&](const auto&) { calls.push_back("after"); });
  // An exception leaves the notification at once, so callbacks registered after the failing one
  // are not reached.
  EXPECT_THROW(repository.notifyNewMessage(data), std::runtime_error);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "after"), 0);
}

// The next offset is the number of items loaded so far: seven ids at offset 0 lead to offset 7.
// Only an empty page ends the list, which then has no next key.
TEST(ParticipantsListState, PagesByOffsetUntilAnEmptyPage) {
  Log log;
  FakeParticipantsRepository repository(log);
  repository.pages = {{0, {1, 2, 3, 4, 5, 6, 7}}, {7, {}}};
  const auto state = repository.getParticipantsListState(TelegramObjectId(-100123));
  EXPECT_EQ(state->nextPageKey(), 0);

  state->requestNextPage();
  state->requestNextPage();  // one request at a time
  waitUntil([&] { return !state->isLoading(); });
  EXPECT_EQ(state->items(), (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(state->nextPageKey(), 7);  // shorter than the limit, yet not the end

  state->requestNextPage();
  waitUntil([&] { return !state->isLoading(); });
  EXPECT_FALSE(state->nextPageKey());
  // Past the end a request does nothing: the recorded offsets stay at 0 and 7.
  state->requestNextPage();
  EXPECT_EQ(repository.requestedOffsets, (std::vector<int>{0, 7}));
  EXPECT_EQ(state->items().size(), 7u);
}

// A failure is kept in the state and the offset does not move, so asking again repeats offset 0.
// The successful repeat clears the error, and its empty page ends the list.
TEST(ParticipantsListState, AFailedPageIsTheErrorStateAndCanBeAskedAgain) {
  Log log;
  FakeParticipantsRepository repository(log);  // offset 0 fails once, then is empty
  const auto state = repository.getParticipantsListState(TelegramObjectId(1));
  int changes = 0;
  auto sub = state->listen([&] { ++changes; });

  state->requestNextPage();
  waitUntil([&] { return !state->isLoading(); });
  ASSERT_TRUE(state->error());
  EXPECT_THROW(std::rethrow_exception(state->error()), std::runtime_error);
  // A failed state stays in the cache; a new lookup gives the same object with its error instead
  // of a fresh one.
  EXPECT_EQ(repository.getParticipantsListState(TelegramObjectId(1)), state);

  state->requestNextPage();
  waitUntil([&] { return !state->isLoading(); });
  EXPECT_FALSE(state->error());
  EXPECT_FALSE(state->nextPageKey());
  EXPECT_EQ(repository.requestedOffsets, (std::vector<int>{0, 0}));
  // Counts the notifications of the failed request and of its repeat together.
  EXPECT_EQ(changes, 4);
}

// A second id object with the same value finds the same state, so the cache goes by value.
// Clearing disposes of the cached state, and the next lookup creates another.
TEST(ParticipantsListState, CachedUntilClearDataWhichDropsPagesInFlight) {
  Log log;
  FakeParticipantsRepository repository(log);
  repository.pages = {{0, {1, 2}}};
  const TelegramObjectId dialog(5);
  const auto state = repository.getParticipantsListState(dialog);
  EXPECT_EQ(repository.getParticipantsListState(TelegramObjectId(5)), state);

  state->requestNextPage();
  // The first page is still waiting in the repository at this point. Its answer must not fill the
  // old state, which the test keeps alive through its own pointer.
  repository.clearData();
  const auto fresh = repository.getParticipantsListState(dialog);
  EXPECT_NE(fresh, state);
  EXPECT_TRUE(state->isDisposed());
  fresh->requestNextPage();
  waitUntil([&] { return !fresh->isLoading(); });

  EXPECT_EQ(fresh->items(), (std::vector<qint64>{1, 2}));
  EXPECT_TRUE(state->items().empty());
  // Offset 0 appears twice, once for the dropped state and once for the new one, which begins
  // again from the start.
  EXPECT_EQ(repository.requestedOffsets, (std::vector<int>{0, 0}));
}

}  // namespace
}  // namespace lumra::core
