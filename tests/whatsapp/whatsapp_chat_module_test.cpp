#include "whatsapp/module/whatsapp_chat_module.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include "core/errors.h"
#include "tests/whatsapp/whatsapp_chat_module_fixture.h"
#include "wa_test_ids.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

TEST(WhatsappIdsTest, AWidsValueIsItsEncodedSerializedText) {
  core::UnifiedObjectIdMapper::registerKind<WhatsappWid>();
  const auto id = toObjectId(WidModel::fromSerialized(kAnn));
  EXPECT_EQ(id.value(), "wawid-4915100000001%40c.us");
  const auto back = core::UnifiedObjectId::fromValue(id.value()).as<WhatsappWid>().nativeValue();
  EXPECT_EQ(back.user, "4915100000001");
  EXPECT_EQ(back.server, "c.us");
  EXPECT_EQ(back.serialized, kAnn);
}

// Threads Qt started without a name of their own: the WhatsApp workers among them.
int unnamedQtThreads() {
  int count = 0;
  QDirIterator tasks("/proc/self/task", QDir::Dirs | QDir::NoDotAndDotDot);
  while (tasks.hasNext()) {
    QFile name(tasks.next() + "/comm");
    if (name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "QThread") ++count;
  }
  return count;
}

TEST_F(WhatsappChatModuleTest, ABrowserDownloadErrorLeavesNoClient) {
  imageHost.start();
  makeModule();
  std::vector<ChromeDownloadStatus> statuses;
  auto following = module->chromeDownloadStatusStream().listen(
      [&](const ChromeDownloadStatus& status) { statuses.push_back(status); });

  run(module->init());
  waitUntil(
      [&] {
        return !statuses.empty() &&
               std::holds_alternative<ChromeDownloadStatusError>(statuses.back());
      },
      kDeadline);
  EXPECT_EQ(module->status().value(), core::ChatModuleStatus::none);
  EXPECT_EQ(module->client(), nullptr);
  EXPECT_EQ(module->dialogsRepository(), nullptr);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], std::get<ChromeDownloadStatusError>(statuses.back()).message);
  EXPECT_FALSE(run(module->userIdentificatorIsValid("+4915100000001")));
  run(module->checkConnection());
}

// The entry shows where the worker caught the failure, on its own thread, not the UI thread's
// stack at the moment of logging.
TEST_F(WhatsappChatModuleTest, AWorkerStartFailureIsLoggedWithTheWorkersTrace) {
  installBrowser();
  QFile::remove(database());
  ASSERT_TRUE(QDir().mkpath(database()));
  makeModule();
  run(module->init());
  ASSERT_EQ(errors.size(), 1);
  ASSERT_EQ(traces.size(), 1u);
  EXPECT_TRUE(errors[0].contains("The WhatsApp worker could not open the app database"));
  // The UI thread's stack begins in the program's start; the worker's in its thread's.
  ASSERT_FALSE(traces[0].frames.isEmpty());
  EXPECT_TRUE(core::StackTrace::current().frames.join('\n').contains("__libc_start_main"));
  const QString frames = traces[0].frames.join('\n');
  EXPECT_FALSE(frames.contains("__libc_start_main")) << frames.toStdString();
}

// However the client's start fails, the module's start ends at none with the error logged
// once, and Initialize then reaches the QR code.
TEST_F(WhatsappChatModuleTest, AFailedStartEndsAtNoneAndInitializeStartsAgain) {
  // The web client's address, where nothing listens until the case lets it forward to the page.
  const auto offline = testing::refusingUrl("/");
  testing::LoopbackServer gateway;
  gateway.routes().Get("/", [page = fakePage.url().toString().toStdString()](
                                const httplib::Request&, httplib::Response& response) {
    response.set_redirect(page);
  });
  const auto browser = cache.file(QLatin1String(testing::kChromiumExecutable));
  struct Case {
    const char* name;
    std::optional<QUrl> webClient;
    std::function<void()> prepare;
    std::function<void()> mend;
    const char* error;
  };
  const std::vector<Case> cases = {
      {"the browser will not launch", std::nullopt,
       [&] {
         installBrowser();
         QFile script(browser);
         ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
         script.write("#!/bin/sh\nexit 1\n");
       },
       [&] { installBrowser(); }, "The browser could not be started after 3 attempts"},
      {"the web client is out of reach", offline, [&] { installBrowser(); },
       [&] { gateway.start(offline.port()); }, "net::ERR_CONNECTION_REFUSED"},
      {"the worker cannot open the app database", std::nullopt,
       [&] {
         installBrowser();
         QFile::remove(database());
         ASSERT_TRUE(QDir().mkpath(database()));
       },
       [&] { ASSERT_TRUE(QDir(database()).removeRecursively()); },
       "The WhatsApp worker could not open the app database"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    errors.clear();
    c.prepare();
    makeModule(c.webClient);
    run(module->init());
    EXPECT_EQ(module->status().value(), core::ChatModuleStatus::none);
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].contains(c.error)) << errors[0].toStdString();

    c.mend();
    pending.push_back(module->init());
    // The client shows its QR code at once; the module hears the page's sign-in state as an
    // event, which may come a turn after the code.
    waitUntil(
        [&] {
          return module->client()->qrCodeNotifier().value().has_value() &&
                 module->status().value() == core::ChatModuleStatus::unauthorized;
        },
        kDeadline);
    noteBrowser();
    endModule();
  }
}

TEST_F(WhatsappChatModuleTest, FollowsTheSignInAndALogoutOfThePage) {
  installBrowser();
  makeModule();
  std::vector<ChromeDownloadStatus> statuses;
  auto following = module->chromeDownloadStatusStream().listen(
      [&](const ChromeDownloadStatus& status) { statuses.push_back(status); });
  signIn();
  EXPECT_EQ(module->status().value(), core::ChatModuleStatus::ready);
  addChat(kAnn, "Ann");
  waitUntil([&] { return listedIds().size() == 1; }, kDeadline);

  module->client()->eventsStream().add(LogoutEvent{{LogoutReason::logout}});
  waitUntil([&] { return module->status().value() == core::ChatModuleStatus::unauthorized; },
            kDeadline);
  EXPECT_TRUE(listedIds().isEmpty());
  module->client()->eventsStream().add(ReadyEvent{});
  waitUntil([&] { return module->status().value() == core::ChatModuleStatus::ready; }, kDeadline);
  // The page still lists the chat: the ready report syncs it back.
  waitUntil([&] { return listedIds().size() == 1; }, kDeadline);
  EXPECT_TRUE(statuses.empty()) << "an installed browser is not downloaded";
  EXPECT_TRUE(errors.isEmpty()) << errors.join("; ").toStdString();
}

// "Logout", then "Initialize" as soon as the settings page offers it: the page signs out before
// its worker ends, so the new start shows the QR code instead of keeping the pairing.
TEST_F(WhatsappChatModuleTest, InitializeRightAfterLogoutShowsTheQrCode) {
  installBrowser();
  makeModule();
  signIn();
  // Twice per start: the old client went, the new one is in place.
  int clientChanges = 0;
  auto counting = module->clientChanges().addListener([&] { ++clientChanges; });

  pending.push_back(module->logout());
  ASSERT_EQ(module->status().value(), core::ChatModuleStatus::none);
  // The page being replaced reports its sign-out and a QR code of its own meanwhile.
  std::vector<core::ChatModuleStatus> beforeTheNewClient;
  auto statuses = module->status().listen([&](core::ChatModuleStatus status) {
    if (clientChanges < 2) beforeTheNewClient.push_back(status);
  });
  pending.push_back(module->init());
  const auto newQrCode = [&] {
    return clientChanges == 2 && module->client()->qrCodeNotifier().value().has_value();
  };
  waitUntil(
      [&] { return newQrCode() || module->status().value() == core::ChatModuleStatus::ready; },
      kDeadline);
  ASSERT_TRUE(newQrCode()) << "the page kept its pairing";
  EXPECT_EQ(beforeTheNewClient, std::vector{core::ChatModuleStatus::initing})
      << "the old page's sign-out showed through";
  EXPECT_EQ(testing::browserGroups(profile()).size(), 1) << "the signed-out browser runs on";

  run(module->client()->evaluate("() => window.fake.pair()"));
  waitUntil([&] { return module->status().value() == core::ChatModuleStatus::ready; }, kDeadline);
}

TEST_F(WhatsappChatModuleTest, CreatesPersonalChatsAndNamedGroups) {
  installBrowser();
  makeModule();
  signIn();
  addChat(kAnn, "Ann");
  fake("register(...args)", json::array({kBob}));
  const auto ann = toObjectId(WidModel::fromSerialized(kAnn));
  const auto bob = toObjectId(WidModel::fromSerialized(kBob));
  const auto lastBody = [&](const core::UnifiedObjectId& chat) {
    const auto record =
        run(module->client()->getChatById(chat.as<WhatsappWid>().nativeValue().serialized));
    return record.lastMessage ? record.lastMessage->body() : QString();
  };

  EXPECT_EQ(run(module->createChat("Ann", "Hello Ann", {ann}, {})), ann);
  EXPECT_EQ(lastBody(ann), "Hello Ann");
  // A number without an account is left out: still Ann's own chat.
  EXPECT_EQ(run(module->createChat("Ann", "Again", {ann}, {"+49 000 0000"})), ann);
  EXPECT_EQ(lastBody(ann), "Again");

  const auto group = run(module->createChat("Team", "Welcome", {ann, bob}, {}));
  EXPECT_EQ(fake("lastGroupOptions")["title"], "Team");
  EXPECT_EQ(lastBody(group), "Welcome");
  EXPECT_TRUE(listedIds().contains(group.value()));

  for (const auto& name : {std::optional<QString>(), std::optional<QString>("")}) {
    try {
      run(module->createChat(name, "Hi", {ann}, {}));
      ADD_FAILURE() << "a chat without a name was created";
    } catch (const core::Error& error) {
      EXPECT_STREQ(error.what(), "Group name is required");
    }
  }
}

// A page call that runs out of time leaves its outcome unknown, and the page may finish it yet:
// asked again for the same chat, the module goes on from what the first call made or may have
// made, so that one group holds the text once.
TEST_F(WhatsappChatModuleTest, CreatingAgainAfterAnUnknownOutcomeMakesOneGroupWithTheTextOnce) {
  pageCallTimeout = 2s;
  installBrowser();
  makeModule();
  signIn();
  fake("register(...args)", json::array({kAnn}));
  fake("register(...args)", json::array({kBob}));
  const std::vector<core::UnifiedObjectId> members{toObjectId(WidModel::fromSerialized(kAnn)),
                                                   toObjectId(WidModel::fromSerialized(kBob))};
  struct Case {
    const char* name;
    QString hold;
    QString release;
  };
  const std::vector<Case> cases = {
      {"the group's creation answered late",
       "() => { const create = window.Store.GroupUtils.createGroup; window.createGroup = create;"
       " window.Store.GroupUtils.createGroup = async (...args) => { const made = await "
       "create(...args); await new Promise((resolve) => { window.releaseGroup = resolve; });"
       " return made; }; }",
       "() => { window.Store.GroupUtils.createGroup = window.createGroup; window.releaseGroup(); "
       "}"},
      {"the first send held", "() => window.fake.holdSends()", "() => window.fake.releaseSends()"},
  };
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto title = QStringLiteral("Team %1").arg(++number);
    const auto text = QStringLiteral("Welcome %1").arg(number);
    run(module->client()->evaluate(c.hold));
    EXPECT_THROW(run(module->createChat(title, text, members, {})), core::UnconfirmedOutcomeError);
    run(module->client()->evaluate(c.release));

    const auto group = run(module->createChat(title, text, members, {}));
    QStringList named;
    for (const auto& chat : run(module->client()->getChats()))
      if (chat.title == title) named << chat.id.serialized;
    EXPECT_EQ(named, QStringList{group.as<WhatsappWid>().nativeValue().serialized});
    EXPECT_EQ(fake("countBodies(args[0])", json::array({text})), 1);
  }
}

TEST_F(WhatsappChatModuleTest, ASecondStartReplacesTheWorkerAndKeepsTheBrowser) {
  installBrowser();
  makeModule();
  signIn();
  const auto threads = unnamedQtThreads();

  run(module->init());
  EXPECT_EQ(module->status().value(), core::ChatModuleStatus::ready);
  EXPECT_EQ(unnamedQtThreads(), threads);
  EXPECT_EQ(testing::browserGroups(profile()), browsers) << "the browser was started again";
}

QCoro::Task<> checkAndMark(WhatsappChatModule& module, std::shared_ptr<bool> done) {
  co_await module.checkConnection();
  *done = true;
}

// The window gains the focus, and in the same turn the client goes: Initialize replaces it, or
// the module itself goes. The check's wait for the worker ends after that; it reads nothing of
// the client any more and starts no worker for it.
TEST_F(WhatsappChatModuleTest, AConnectionCheckWhoseClientWentLeavesItAlone) {
  installBrowser();
  makeModule();
  signIn();
  const auto threads = unnamedQtThreads();
  struct Case {
    const char* name;
    std::function<void()> endClient;
    int workersLeft;
  };
  const std::vector<Case> cases = {
      {"Initialize", [&] { pending.push_back(module->init()); }, 1},
      {"the module goes",
       [&] {
         module->dispose();
         aggregator.reset();
         module = nullptr;
       },
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = std::make_shared<bool>(false);
    pending.push_back(checkAndMark(*module, checked));
    c.endClient();
    waitUntil([&] { return *checked; }, kDeadline);
    waitUntil([&] { return unnamedQtThreads() == threads - 1 + c.workersLeft; }, kDeadline);
    if (module)
      waitUntil([&] { return module->status().value() == core::ChatModuleStatus::ready; },
                kDeadline);
  }
  // The browser outlived the module: a new one reuses it, and closes it as the app closes.
  makeModule();
  run(module->init());
  EXPECT_EQ(module->status().value(), core::ChatModuleStatus::ready);
}

// The connection check syncs the chats again, after which the page is asked again for a contact
// it could not give before.
TEST_F(WhatsappChatModuleTest, AConnectionCheckAsksThePageAgainForAContactItRefused) {
  installBrowser();
  makeModule();
  signIn();
  fake("refuseContact(args[0])", json::array({kBob}));
  fake("contactLookUps = 0");
  run(module->client()->evaluate(
      "() => { const find = window.WWebJS.getContact; window.WWebJS.getContact = (id) => { "
      "window.fake.contactLookUps += 1; return find(id); }; }"));
  const auto bob = toObjectId(WidModel::fromSerialized(kBob));
  auto& participants = *module->participantsRepository();

  EXPECT_EQ(run(participants.getParticipantId(bob)), std::nullopt);
  EXPECT_EQ(run(participants.getParticipantId(bob)), std::nullopt);
  EXPECT_EQ(fake("contactLookUps"), 1);
  run(module->checkConnection());
  EXPECT_EQ(run(participants.getParticipantId(bob)), std::nullopt);
  EXPECT_EQ(fake("contactLookUps"), 2);
}

}  // namespace
}  // namespace lumra::whatsapp
