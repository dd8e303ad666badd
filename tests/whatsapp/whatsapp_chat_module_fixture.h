#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "core/aggregator/chat_modules_aggregator.h"
#include "platform/process/disk_image_tool_stand_in.h"
#include "platform/process/system_process_runner.h"
#include "testing/browser_image/browser_image.h"
#include "testing/fake_chat_module/fake_repositories.h"
#include "testing/loopback_server/loopback_server.h"
#include "tests/whatsapp/wa_dialogs_stores.h"
#include "tests/whatsapp/whatsapp_client_fixture.h"
#include "whatsapp/module/whatsapp_chat_module.h"

namespace lumra::whatsapp {

// The module over the fake web client in a real headless Chromium; the browser is "installed"
// as a wrapper of the system's one unless a test says otherwise.
class WhatsappChatModuleTest : public WhatsappClientTest {
 protected:
  void SetUp() override { stores.emplace(cache); }
  void TearDown() override {
    endModule();
    stores.reset();
    WhatsappClientTest::TearDown();
  }

  // As the app closes: the browser ends, then the module goes.
  void endModule() {
    if (!module) return;
    run(module->onAppWillClose());
    module->dispose();
    aggregator.reset();
    module = nullptr;
  }

  void installBrowser() {
    testing::writeChromiumWrapper(cache.file(QLatin1String(testing::kChromiumExecutable)));
  }

  // Over the fixture's fake page unless given another.
  void makeModule(std::optional<QUrl> webClient = std::nullopt) {
    const auto page = webClient.value_or(fakePage.url());
    auto chromium = std::make_unique<ChromiumUtils>(
        cache.path(),
        ChromiumDownloadSettings{.downloadHost = imageHost.url(),
                                 .appleSiliconSha256 = "00",
                                 .intelSha256 = "00",
                                 .mountPoint = cache.file("mount")},
        tools, stores->network);
    auto owned = std::make_unique<WhatsappChatModule>(
        WhatsappModuleSettings{.appDatabasePath = database(),
                               .cacheFolder = cache.path(),
                               .web = {.rootUrl = page.toString(),
                                       .homePageUrl = page.toString(),
                                       .domain = page.authority(),
                                       .pageCallTimeout = pageCallTimeout}},
        [this](const QString& error, const core::StackTrace& trace) {
          errors << error;
          traces.push_back(trace);
        },
        sendLater,
        WhatsappRepositoryFactories{
            .dialogs = [this](WhatsappClient& client) { return stores->dialogs(client); },
            .participants =
                [this](WhatsappClient& client) { return stores->participants(client); }},
        std::move(chromium), clock);
    module = owned.get();
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    modules.push_back(std::move(owned));
    // Only holds the module, for what looks it up there.
    aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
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
  nlohmann::json fake(const QString& expression, nlohmann::json args = nlohmann::json::array()) {
    return run(module->client()->evaluate("(...args) => window.fake." + expression, std::move(args)));
  }
  void addChat(const QString& id, const QString& title) {
    fake("addChat(...args)", nlohmann::json::array({{{"id", id.toStdString()}, {"title", title.toStdString()}}}));
  }
  QStringList listedIds() const {
    QStringList ids;
    for (const auto& dialog : *module->dialogsRepository()->dialogs().value())
      ids << dialog->id().value();
    return ids;
  }

  // How long an operation's script may run in the page.
  std::chrono::milliseconds pageCallTimeout = WhatsappWebSettings{}.pageCallTimeout;
  std::optional<WaDialogsStores> stores;
  // The stack trace given with each of `errors`.
  std::vector<core::StackTrace> traces;
  testing::LoopbackServer imageHost;
  platform::SystemProcessRunner system;
  platform::DiskImageToolStandIn tools{system};
  testing::FakeSendLaterRepository sendLater;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  WhatsappChatModule* module = nullptr;
};

}  // namespace lumra::whatsapp
