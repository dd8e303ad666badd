#include "whatsapp/module/whatsapp_chat_module.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>

#include "core/errors.h"
#include "platform/process/disk_image_tool_stand_in.h"
#include "platform/process/system_process_runner.h"
#include "testing/browser_image/browser_image.h"
#include "tests/whatsapp/wa_dialogs_stores.h"
#include "tests/whatsapp/whatsapp_client_fixture.h"
#include "testing/fake_chat_module/fake_repositories.h"
#include "testing/loopback_server/loopback_server.h"

namespace lumra::whatsapp {
namespace {

using nlohmann::json;

constexpr auto kAnn = "4915100000001@c.us";
constexpr auto kBob = "4915100000002@c.us";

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

// The module over the fake web client in a real headless Chromium; the browser is "installed"
// as a wrapper of the system's one unless a test says otherwise.
class WhatsappChatModuleTest : public WhatsappClientTest {
 protected:
  void SetUp() override { stores.emplace(cache); }
  void TearDown() override {
    if (module) {
      run(module->onAppWillClose());
      module->dispose();
      module.reset();
    }
    stores.reset();
    WhatsappClientTest::TearDown();
  }

  void installBrowser() {
    testing::writeChromiumWrapper(cache.file(QLatin1String(testing::kChromiumExecutable)));
  }

  void makeModule() {
    const auto page = fakePage.url();
    auto chromium = std::make_unique<ChromiumUtils>(
        cache.path(),
        ChromiumDownloadSettings{.downloadHost = imageHost.url(),
                                 .appleSiliconSha256 = "00",
                                 .intelSha256 = "00",
                                 .mountPoint = cache.file("mount")},
        tools, stores->network);
    module = std::make_unique<WhatsappChatModule>(
        WhatsappModuleSettings{.appDatabasePath = database(),
                               .cacheFolder = cache.path(),
                               .web = {.rootUrl = page.toString(),
                                       .homePageUrl = page.toString(),
                                       .domain = page.authority()}},
        [this](const QString& error) { errors << error; }, sendLater,
        WhatsappRepositoryFactories{
            .dialogs = [this](WhatsappClient& client) { return stores->dialogs(client); },
            .participants =
                [this](WhatsappClient& client) { return stores->participants(client); }},
        std::move(chromium), clock);
    module->registerMappers();
  }

  static QCoro::Task<> initAndMark(WhatsappChatModule& module, std::shared_ptr<bool> done) {
    co_await module.init();
    *done = true;
  }
  // Starts the module and signs the page in once it shows its QR code.
  void signIn() {
    auto started = std::make_shared<bool>(false);
    pending.push_back(initAndMark(*module, started));
    waitUntil([&] { return module->client() && module->client()->qrCodeNotifier().value(); },
              kDeadline);
    noteBrowser();
    run(module->client()->evaluate("() => window.fake.pair()"));
    waitUntil([&] { return *started; }, kDeadline);
  }
  json fake(const QString& expression, json args = json::array()) {
    return run(module->client()->evaluate("(...args) => window.fake." + expression, std::move(args)));
  }
  void addChat(const QString& id, const QString& title) {
    fake("addChat(...args)", json::array({{{"id", id.toStdString()}, {"title", title.toStdString()}}}));
  }
  QStringList listedIds() const {
    QStringList ids;
    for (const auto& dialog : *module->dialogsRepository()->dialogs().value())
      ids << dialog->id().value();
    return ids;
  }

  std::optional<WaDialogsStores> stores;
  testing::LoopbackServer imageHost;
  platform::SystemProcessRunner system;
  platform::DiskImageToolStandIn tools{system};
  testing::FakeSendLaterRepository sendLater;
  std::unique_ptr<WhatsappChatModule> module;
};

TEST_F(WhatsappChatModuleTest, ABrowserDownloadErrorLeavesNoClient) {
  imageHost.start();
  makeModule();
  std::vector<ChromeDownloadStatus> statuses;
  auto following = module->chromeDownloadStatusStream().listen(
      [&](const ChromeDownloadStatus& status) { statuses.push_back(status); });

  run(module->init());
  waitUntil([&] { return !statuses.empty() &&
                         std::holds_alternative<ChromeDownloadStatusError>(statuses.back()); },
            kDeadline);
  EXPECT_EQ(module->status().value(), core::ChatModuleStatus::none);
  EXPECT_EQ(module->client(), nullptr);
  EXPECT_EQ(module->dialogsRepository(), nullptr);
  ASSERT_EQ(errors.size(), 1);
  EXPECT_EQ(errors[0], std::get<ChromeDownloadStatusError>(statuses.back()).message);
  EXPECT_FALSE(run(module->userIdentificatorIsValid("+4915100000001")));
  run(module->checkConnection());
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

TEST_F(WhatsappChatModuleTest, CreatesPersonalChatsAndNamedGroups) {
  installBrowser();
  makeModule();
  signIn();
  addChat(kAnn, "Ann");
  fake("register(...args)", json::array({kBob}));
  const auto ann = toObjectId(WidModel::fromSerialized(kAnn));
  const auto bob = toObjectId(WidModel::fromSerialized(kBob));
  const auto lastBody = [&](const core::UnifiedObjectId& chat) {
    const auto record = run(module->client()->getChatById(chat.as<WhatsappWid>().nativeValue().serialized));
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

}  // namespace
}  // namespace lumra::whatsapp
