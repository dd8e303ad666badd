/*
 * Runs the chat module from construction to teardown over a simulated Messages, with a fixture
 * database, a preset answer from the folder panel and recorded script runs. A test builds a module
 * with `make`, starts it with `init`, then reads its status, repositories and counters. The
 * fixture's members back the services the module uses, and each module is a local of its test, so
 * it goes before they do. Much of the work ends in later turns of the Qt event loop, hence a test
 * awaits a task or spins in `waitUntil` until the expected state shows.
 */
#include "imessage/module/imessage_chat_module.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/chat_model/send_message_dto.h"
#include "core/db/connection.h"
#include "core/errors.h"
#include "core/ids/unified_object_id_mapper.h"
#include "core/uncaught_errors.h"
#include "dialogs_fixture.h"
#include "testing/fake_chat_module/fake_repositories.h"
#include "testing/messages_fixture/lifelike_chats.h"

namespace lumra::imessage {
namespace {

using core::ChatModuleStatus;
using lumra::testing::await;
using lumra::testing::waitUntil;

// The module over the plug-in on the simulated platform, whose folder panel grants
// `panel.choice` (or is cancelled) and keeps the grant as a bookmark, and the fake `osascript`.
class IMessageChatModuleTest : public TrivaneFixture {
 protected:
  IMessageChatModuleTest() {
    // GoogleTest constructs the fixture anew for each test, so in a single process the same kinds
    // are registered again and again; a repeat has to be accepted.
    core::UnifiedObjectIdMapper::registerKind<IMessageObjectId>();
    core::UnifiedObjectIdMapper::registerKind<core::TemporaryObjectId>();
  }
  IMessageDialogsServices services() {
    return {.logger = logger,
            .people = people,
            .groups = *stores.groups,
            .notificationFilter = *stores.muteStore,
            .chatSuggestions = suggestions,
            .drafts = *stores.drafts,
            .events = stores.events,
            .analytics = stores.analytics,
            .windowFocus = focus,
            .clock = clock};
  }
  // Builds a module without starting it. With `wait` set, `init` holds until
  // `markModuleAsReadyToInit`. The panel's answer is set on the shared simulation and not in the
  // module, so a later `make` also changes what a module built earlier would be granted.
  std::unique_ptr<IMessageChatModule> make(bool wait, std::optional<QString> panelChoice) {
    sim.panel.choice = std::move(panelChoice);
    // The test of a waiting start finds no dialogs repository before the release, so these
    // factories run during the start and not here. They capture the fixture, which must still be
    // alive then.
    return std::make_unique<IMessageChatModule>(
        IMessageRepositoryFactories{
            .dialogs =
                [this](Trivane& client, core::MessengerParticipantsRepository& participants) {
                  return std::make_unique<IMessageDialogsRepository>(client, &participants,
                                                                     services());
                },
            .participants =
                [this](Trivane& client) {
                  return std::make_unique<IMessageParticipantsRepository>(client, people);
                }},
        wait,
        TrivaneServices{.localDbPath = dir.file("module_local.db"),
                        .plugin = std::make_unique<MethodChannelTrivane>(messenger),
                        .processes = processes,
                        .windowFocus = focus,
                        .clock = clock},
        localSendLater);
  }
  QString messagesFolder() const { return sim.messagesFolder; }
  // A running module over one chat whose last message, a minute old, came from its person.
  std::unique_ptr<IMessageChatModule> startWithOneChat(const QString& chatGuid) {
    // The order matters: the chat needs the person's row id, and the message needs both. All three
    // are written before the module starts, so its first sync can find them.
    const auto handle = messages().addHandle({"+15550001"});
    const auto chat = messages().addChat(
        {.guid = chatGuid.toStdString(), .chatIdentifier = "+15550001", .handles = {handle}});
    messages().addMessage(
        {.guid = "first", .chats = {chat},
         .date = lumra::testing::messagesDate(QDateTime::currentDateTimeUtc().addSecs(-60)),
         .text = "Dinner at 7?", .handleId = handle});
    auto module = make(false, messagesFolder());
    module->registerMappers();
    lumra::testing::await(module->init());
    // The repository pointer is null before the start has gone through, so it is dereferenced only
    // after `init`. The list may fill later than that, hence the wait for its one chat.
    auto& dialogs = *module->dialogsRepository();
    lumra::testing::waitUntil([&] { return dialogs.dialogs().value()->size() == 1; });
    return module;
  }
  std::size_t panelsShown() const { return sim.panel.shown.size(); }

  // One store shared by the modules of a test; a test compares its address with what the module
  // hands out.
  lumra::testing::FakeSendLaterRepository localSendLater;
  lumra::testing::RecordingLogger logger;
  lumra::testing::FakeParticipants people;
  // Declared ahead of `suggestions` and `stores`, which are built over it: members are constructed
  // in this order and destroyed in reverse.
  std::unique_ptr<core::db::Database> database =
      lumra::testing::await(core::db::openAppDatabase(dir.file("app.db").toStdString()));
  // Nothing here asks for suggestions: the backend is never reached.
  core::BackendClient backend{core::BackendClientOptions{QUrl("http://127.0.0.1:9")}};
  features::ChatSuggestionsRepository suggestions{
      std::make_unique<features::ChatSuggestionsRDs>(backend),
      std::make_unique<features::ChatSuggestionsLdsSqlite>(*database)};
  DialogsStores stores{*database, logger};
};

TEST_F(IMessageChatModuleTest, AWaitingStartGoesOnOnlyOnceReleased) {
  auto module = make(true, messagesFolder());
  // The coroutine holds its own share of the flag, so it can still write it if this scope is left
  // first.
  auto started = std::make_shared<bool>(false);
  // Granting the folder up front means the start needs no panel of its own: the count checked
  // below stays at 1, from this request.
  EXPECT_TRUE(await(module->requestMessagesDbPathAccess()));

  auto run = [](IMessageChatModule& m, std::shared_ptr<bool> done) -> QCoro::Task<> {
    co_await m.init();
    *done = true;
  };
  auto task = run(*module, started);
  // Gives a start that did not wait the time to show itself before the flag is checked.
  lumra::testing::pumpEvents(std::chrono::milliseconds(50));
  EXPECT_EQ(module->status().value(), ChatModuleStatus::initing);
  EXPECT_FALSE(*started);

  EXPECT_EQ(module->dialogsRepository(), nullptr);

  // Released twice in a row: the second call must neither throw nor disturb the start under way.
  module->markModuleAsReadyToInit();
  module->markModuleAsReadyToInit();
  waitUntil([&] { return *started; });
  EXPECT_EQ(module->status().value(), ChatModuleStatus::ready);
  EXPECT_EQ(await(module->client().getChats({})).count, 0) << "the databases are open";
  EXPECT_NE(module->dialogsRepository(), nullptr);
  EXPECT_NE(module->participantsRepository(), nullptr);
  EXPECT_EQ(focus.count(), 1);
  EXPECT_EQ(panelsShown(), 1u);

  // Released before its start, a module starts at once.
  auto early = make(true, messagesFolder());
  // The release is remembered, so `init` finds it already given and does not suspend for good.
  early->markModuleAsReadyToInit();
  await(early->init());
  EXPECT_EQ(early->status().value(), ChatModuleStatus::ready);
}

TEST_F(IMessageChatModuleTest, AStartStillWaitingEndsQuietlyWhenTheModuleGoes) {
  auto module = make(true, messagesFolder());
  // Empty while `init` is still waiting, false once it ended normally, true if it threw.
  std::optional<bool> failed;
  auto run = [](IMessageChatModule& m, std::optional<bool>& failed) -> QCoro::Task<> {
    try {
      co_await m.init();
      failed = false;
    } catch (const std::exception&) {
      failed = true;
    }
  };
  auto task = run(*module, failed);
  // Nobody releases this start, so destroying the module is what has to end it. The coroutine
  // touches only `failed` after `init` returns, never the module it was given.
  module.reset();
  waitUntil([&] { return failed.has_value(); });
  EXPECT_FALSE(*failed);
}

TEST_F(IMessageChatModuleTest, AddressesAreValidAsPhoneNumbersOrEmailAddresses) {
  // The check works on the text alone, so the module is never started. Digits with dashes and a
  // leading plus pass, while spaces and parentheses do not; an address ending in ".co" passes and
  // one ending in ".c" does not.
  auto module = make(false, std::nullopt);
  const std::pair<QString, bool> cases[] = {
      {"+1555-0100", true},         {"5550100", true},         {"+1 555 0100", false},
      {"(555) 0100", false},        {"ann@example.co", true},  {"ann@example.c", false},
      {"ann.lee+x@mail.example.org", true}, {"", false}};
  for (const auto& [identifier, valid] : cases)
    EXPECT_EQ(await(module->userIdentificatorIsValid(identifier)), valid) << identifier.toStdString();
}

TEST_F(IMessageChatModuleTest, TheDialogsFollowTheDatabaseAndATextSentBecomesThePreview) {
  const QString chatGuid = "iMessage;-;+15550001";
  auto module = startWithOneChat(chatGuid);
  auto& dialogs = *module->dialogsRepository();
  const core::UnifiedObjectId id = IMessageObjectId(chatGuid);
  // The id must survive the trip through its text, with its kind found again from that text.
  EXPECT_EQ(core::UnifiedObjectIdMapper::fromValue(id.value()), id);

  // The send can end before the list has published the new preview, so the preview is waited for
  // separately.
  await(dialogs.sendMessage(std::make_shared<core::SendTextMessageDTO>(id, "Sounds good")));
  waitUntil([&] {
    const auto& listed = *dialogs.dialogs().value();
    return listed.size() == 1 && listed.front()->lastMessagePreview()->messageText() == "Sounds good";
  });
  EXPECT_EQ(dialogs.dialogs().value()->front()->unreadCount(), 0) << "the user answered";
}

TEST_F(IMessageChatModuleTest, AMessageWrittenAfterASendIsHeardAndBecomesThePreview) {
  const QString chatGuid = "iMessage;-;+15550001";
  auto module = startWithOneChat(chatGuid);
  auto& dialogs = *module->dialogsRepository();
  const core::UnifiedObjectId id = IMessageObjectId(chatGuid);
  // The own message is sent and listed first, so what follows shows that a later row from outside
  // is still noticed without the test asking for a sync.
  await(dialogs.sendMessage(std::make_shared<core::SendTextMessageDTO>(id, "Sounds good")));
  waitUntil([&] {
    return dialogs.dialogs().value()->front()->lastMessagePreview()->messageText() == "Sounds good";
  });

  // A person writing while the app runs, as the fixture program writes it.
  std::vector<core::NewMessageData> heard;
  auto listening = dialogs.addNewMessageCallback(
      [&](const core::NewMessageData& data) { heard.push_back(data); });
  lumra::testing::appendIncoming(messages(), chatGuid.toStdString(), "On my way");
  waitUntil([&] { return !heard.empty(); });
  EXPECT_EQ(heard.back().text, "On my way");
  EXPECT_EQ(heard.back().dialogId, id);
  // The list publishes its change on its own, maybe a turn after the listeners heard it.
  EXPECT_NO_THROW(waitUntil([&] {
    return dialogs.dialogs().value()->front()->lastMessagePreview()->messageText() == "On my way";
  }));
}

TEST_F(IMessageChatModuleTest, ANewChatIsMadeFromRawIdentifiersAlone) {
  auto module = make(false, messagesFolder());
  await(module->init());
  auto& dialogs = *module->dialogsRepository();
  // With the first sync over, the new chat can't slip into the list through it.
  waitUntil([&] { return dialogs.syncStatus().value() == core::DialogsSyncStatus::done; });

  const auto id = await(module->createChat(std::nullopt, "Hello there", {}, {"new@example.com"}),
                        std::chrono::seconds(20));
  EXPECT_EQ(id, core::UnifiedObjectId(IMessageObjectId("iMessage;-;new@example.com")));
  waitUntil([&] {
    const auto& listed = *dialogs.dialogs().value();
    return !listed.empty() && listed.front()->id() == id;
  });
  // With no recipient in either list there is nobody to write to, and the call throws.
  EXPECT_THROW(await(module->createChat(std::nullopt, "Hi", {}, {})), std::exception);
}

// Once the text has gone out, a failing list sync must not turn the answer into an error, or a
// caller could take the message as unsent and send it twice.
TEST_F(IMessageChatModuleTest, ANewChatIsAnsweredWhenTheSyncAfterItFails) {
  auto module = make(false, messagesFolder());
  await(module->init());
  auto& dialogs = *module->dialogsRepository();
  // The table may be renamed only after this: the first sync reads it too and would not reach
  // `done`.
  waitUntil([&] { return dialogs.syncStatus().value() == core::DialogsSyncStatus::done; });
  // Every page of chats reads each chat's done time, which making a chat never reads.
  core::db::Connection::open(dir.file("module_local.db").toStdString())
      .exec("ALTER TABLE last_done_message RENAME TO last_done_away");

  const auto id = await(module->createChat(std::nullopt, "Hello there", {}, {"new@example.com"}),
                        std::chrono::seconds(20));
  EXPECT_EQ(id, core::UnifiedObjectId(IMessageObjectId("iMessage;-;new@example.com")));
}

TEST_F(IMessageChatModuleTest, ANewChatOnAModuleNotReadyIsRefusedBeforeAnythingRuns) {
  auto waiting = make(true, messagesFolder());
  // Started but not awaited: nothing releases this module, so an await here would not return.
  auto starting = waiting->init();
  auto unauthorized = make(false, std::nullopt);
  await(unauthorized->init());
  ASSERT_EQ(waiting->status().value(), ChatModuleStatus::initing);
  ASSERT_EQ(unauthorized->status().value(), ChatModuleStatus::unauthorized);

  for (auto* module : {waiting.get(), unauthorized.get()}) {
    // Taken anew for each module, so an equal list after the refusal shows that no script ran in
    // between.
    const auto scripts = runs();
    try {
      await(module->createChat(std::nullopt, "Hello there", {}, {"+15550123"}));
      FAIL() << "a module without its databases made a chat";
    } catch (const core::StateError& error) {
      EXPECT_STREQ(error.what(), "The Messages database is not open yet");
    }
    EXPECT_EQ(runs(), scripts) << "nothing was sent";
  }
}

TEST_F(IMessageChatModuleTest, AListStillReadingWhenTheModuleGoesEndsQuietly) {
  const QString guid = "iMessage;-;+15550001";
  auto module = startWithOneChat(guid);
  auto& dialogs = *module->dialogsRepository();
  const core::UnifiedObjectId dialogId = IMessageObjectId(guid);
  // The first load has to be over, so that the sync started below is the one reading the new row.
  waitUntil([&] {
    const auto* state = dialogs.messagesState(dialogId);
    return state && state->isInitialized() && !state->isLoading();
  });
  // The chat and its person are the database's first rows.
  messages().addMessage({.guid = "second",
                         .chats = {1},
                         .date = lumra::testing::messagesDate(QDateTime::currentDateTimeUtc()),
                         .text = "Or at 8?",
                         .handleId = 1});
  std::vector<std::string> uncaught;
  core::setUncaughtErrorHandler([&](const std::string& context, std::exception_ptr error) {
    uncaught.push_back(context + ": " + core::describeError(error));
  });
  // The handler is global and captures the local `uncaught`, so it is reset on every way out of
  // the scope, including a wait that throws.
  const auto restore = qScopeGuard([] { core::setUncaughtErrorHandler({}); });

  // Its reads of newer pages go on after each page that brought something.
  bool ended = false;
  // Takes the task by value, so it lives in this coroutine's frame until it ends. Both a normal
  // end and a `StateError` count as quiet; another exception would leave `ended` false.
  auto follow = [](QCoro::Task<> syncing, bool& ended) -> QCoro::Task<> {
    try {
      co_await std::move(syncing);
    } catch (const core::StateError&) {
      // The list went: its caller hears so.
    }
    ended = true;
  };
  auto following = follow(dialogs.messagesState(dialogId)->syncMessages(), ended);
  // One turn lets the sync get under way, so the module is destroyed in the middle of it.
  QCoreApplication::processEvents();
  module.reset();
  waitUntil([&] { return ended; });
  // An error reported late would arrive in a later turn, so events are pumped before the logs are
  // compared.
  lumra::testing::pumpEvents();
  EXPECT_EQ(logger.messages(core::LogLevel::error), std::vector<QString>{});
  EXPECT_EQ(uncaught, std::vector<std::string>{});
}

TEST_F(IMessageChatModuleTest, AStartWithoutAGrantAsksOnceAndEndsUnauthorizedWhenCancelled) {
  auto module = make(false, std::nullopt);
  await(module->init());
  EXPECT_EQ(module->status().value(), ChatModuleStatus::unauthorized);
  EXPECT_EQ(panelsShown(), 1u);
  // This store is there although the module was given no access to Messages.
  EXPECT_EQ(module->sendLaterRepository(), &localSendLater) << "the app's shared store";
}

TEST_F(IMessageChatModuleTest, FolderAccessIsRestoredBeforeAnyPanelAndNeedsChatDb) {
  QDir().mkpath(dir.file("Empty"));
  auto module = make(false, dir.file("Empty"));
  // Merely asking about access shows no panel; the count of 1 below belongs to the request that
  // follows.
  EXPECT_FALSE(await(module->hasMessagesDbPathAccess()));
  // Granted, but the folder holds no database.
  EXPECT_FALSE(await(module->requestMessagesDbPathAccess()));
  EXPECT_EQ(panelsShown(), 1u);

  // An empty file is enough, as the check asks for its presence and not its content. The earlier
  // grant was kept although it was answered with false, so no second panel is needed.
  QFile(dir.file("Empty/chat.db")).open(QIODevice::WriteOnly);
  EXPECT_TRUE(await(module->hasMessagesDbPathAccess()));
  EXPECT_TRUE(await(module->requestMessagesDbPathAccess()));
  EXPECT_EQ(panelsShown(), 1u);
}

TEST_F(IMessageChatModuleTest, TheAutomationTestRunsTheStartScriptAndNeverFails) {
  auto module = make(false, std::nullopt);
  // Messages is marked as not running, so the check after the call can tell that the script
  // started it.
  sim.app.setRunning(false);
  EXPECT_TRUE(await(module->hasAccessibilityPermission()));
  EXPECT_EQ(runs(), QStringList{kStartRun});
  EXPECT_TRUE(sim.app.state().running) << "the script started Messages";

  // A script that fails because automation is refused is answered with false, not with an
  // exception.
  injectFailure(1, "execution error: Not authorized to send Apple events to Messages. (-1743)");
  EXPECT_FALSE(await(module->hasAccessibilityPermission()));
  // No file was made at this path, so the program can't even be launched; that too has to give
  // false.
  qputenv(IMessageUtils::kOsascriptVariable, dir.file("none").toUtf8());
  EXPECT_FALSE(await(module->hasAccessibilityPermission()));
}

}  // namespace
}  // namespace lumra::imessage
