#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <functional>
#include <memory>

#include "support/test_support.h"
#include "testing/fake_whatsapp_page/fake_whatsapp_page.h"
#include "testing/manual_clock/manual_clock.h"
#include "tests/whatsapp/browser_test_support.h"
#include "tests/whatsapp/chromium_processes.h"
#include "whatsapp/client/cdp/browser.h"
#include "whatsapp/client/puppeteer_local_storage_sqlite.h"
#include "whatsapp/client/whatsapp_client.h"

namespace lumra::whatsapp {

using namespace std::chrono_literals;
using testing::waitUntil;

// The client, its worker and the driver on the fake web client in a real headless Chromium.
class WhatsappClientTest : public ::testing::Test, public EventRecorder {
 protected:
  void TearDown() override {
    clients.clear();
    // No browser may outlive the test; one that did is ended here so the next test starts clean.
    try {
      waitUntil([&] { return testing::processesIn(browsers) == 0; }, kDeadline);
    } catch (const testing::DeadlineExceeded&) {
      ADD_FAILURE() << "a browser was left behind";
      for (const auto& group : browsers) ::kill(-group.toInt(), SIGKILL);
    }
  }

  WhatsappOptions options() const {
    auto options = WhatsappOptions::forModule(cache.path(), QStringLiteral("/usr/bin/chromium"));
    options.puppeteerOptions.launchTimeout = kBrowserLaunchTimeout;
    const auto page = fakePage.url();
    options.web = {
        .rootUrl = page.toString(), .homePageUrl = page.toString(), .domain = page.authority()};
    return options;
  }
  QString dataPath() const { return QDir(cache.path()).filePath("whatsapp-cache"); }
  QString profile() const { return QDir(dataPath()).filePath("session-whatsapp"); }
  QString database() const { return cache.file("app_local_sqlite.db"); }
  std::optional<QString> storedAddress() const {
    return PuppeteerLocalStorageSqlite(database()).getUrl();
  }

  WhatsappClient& newClient(WhatsappOptions clientOptions) {
    clients.push_back(std::make_unique<WhatsappClient>(
        database(), [this](const QString& error, const core::StackTrace&) { errors << error; },
        std::move(clientOptions), clock));
    subscriptions.push_back(clients.back()->eventsStream().listen(
        [this](const WhatsappEvent& event) { events.push_back(event); }));
    return *clients.back();
  }
  WhatsappClient& newClient() { return newClient(options()); }

  // A browser that starts only after `pause`, having left `launchStarted()` on its way.
  QString slowBrowser(std::chrono::seconds pause = 1s) const {
    const auto path = cache.file("slow-chromium");
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\ntouch '" + launchStarted().toUtf8() + "'\nsleep " +
                 QByteArray::number(qint64(pause.count())) + "\nexec /usr/bin/chromium \"$@\"\n");
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    return path;
  }
  QString launchStarted() const { return cache.file("launch-started"); }

  // Remembers the browser running on our profile, to check that it ends.
  void noteBrowser() { browsers.unite(testing::browserGroups(profile())); }

  // A client whose page is signed in: the QR code is shown, the fake pairs, `init` returns.
  WhatsappClient& signedInClient() { return signedInClient(options()); }
  WhatsappClient& signedInClient(WhatsappOptions clientOptions) {
    auto& client = newClient(std::move(clientOptions));
    auto started = std::make_shared<bool>(false);
    startInit(client, started);
    waitUntil([&] { return client.qrCodeNotifier().value().has_value(); }, kDeadline);
    noteBrowser();
    run(client.evaluate("() => window.fake.pair()"));
    waitUntil([&] { return *started; }, kDeadline);
    return client;
  }

  static QCoro::Task<> initAndMark(WhatsappClient& client, std::shared_ptr<bool> done) {
    co_await client.init();
    *done = true;
  }
  void startInit(WhatsappClient& client, std::shared_ptr<bool> done) {
    pending.push_back(initAndMark(client, std::move(done)));
  }

  // The browser's tabs, listed over a connection of the test's own.
  std::vector<cdp::PageTarget> tabs() {
    auto browser = run(cdp::Browser::connect(*storedAddress()));
    auto targets = run(browser->pageTargets());
    browser->disconnect();
    return targets;
  }
  QStringList tabIds() {
    QStringList ids;
    for (const auto& tab : tabs()) ids << tab.targetId;
    return ids;
  }
  // Those showing the web client; a browser we launch also has its first, blank tab.
  std::vector<cdp::PageTarget> webClientTabs() {
    auto targets = tabs();
    std::erase_if(targets,
                  [&](const auto& tab) { return !tab.url.contains(fakePage.url().authority()); });
    return targets;
  }

  // The browser is gone once destroy returns; its killed helpers only need the moment the
  // system takes to end them.
  void destroyAndWait(WhatsappClient& client) {
    run(client.destroy());
    std::erase_if(clients, [&](const auto& owned) { return owned.get() == &client; });
    waitUntil([&] { return testing::processesIn(browsers) == 0; }, kKilledBrowserEnds);
  }
  static constexpr auto kKilledBrowserEnds = 3s;

  testing::TempDir cache;
  testing::FakeWhatsappPage fakePage;
  testing::ManualClock clock{std::chrono::system_clock::time_point(100h)};
  std::vector<std::unique_ptr<WhatsappClient>> clients;
  std::vector<core::Subscription> subscriptions;
  std::vector<QCoro::Task<>> pending;
  QStringList errors;
  QSet<QString> browsers;
};

// A signed-in client for each test, destroyed with it.
class SignedInClientTest : public WhatsappClientTest {
 protected:
  void SetUp() override { client = &signedInClient(); }
  void TearDown() override {
    if (client) destroyAndWait(*client);
    WhatsappClientTest::TearDown();
  }

  // Runs `expression` on `window.fake` in the page.
  nlohmann::json fake(const QString& expression, nlohmann::json args = nlohmann::json::array()) {
    return run(client->evaluate("(...args) => window.fake." + expression, std::move(args)));
  }

  WhatsappClient* client = nullptr;
};

}  // namespace lumra::whatsapp
