#include "whatsapp/login/wa_loading_wm.h"

#include <gtest/gtest.h>

#include "tests/whatsapp/whatsapp_chat_module_fixture.h"

namespace lumra::whatsapp {
namespace {

using core::ChatModuleStatus;

// The share as the chats page follows it: every value it takes, in order.
class WaLoadingWmTest : public WhatsappChatModuleTest {
 protected:
  void TearDown() override {
    if (loading) loading->disposeWaLoadingWm();
    WhatsappChatModuleTest::TearDown();
  }

  void open() {
    loading = std::make_unique<WaLoadingWm>(*aggregator);
    loading->initWaLoadingWm();
    values = {value()};
    taken = loading->waLoadingProgressNotifier().listen(
        [this](double value) { values.push_back(value); });
  }
  double value() const { return loading->waLoadingProgressNotifier().value(); }
  // Waits past the reset that follows a finished load.
  void waitPastTheReset() {
    const auto until = std::chrono::steady_clock::now() + WaLoadingWm::kResetDelay + 300ms;
    waitUntil([&] { return std::chrono::steady_clock::now() > until; }, 2s);
  }

  std::unique_ptr<WaLoadingWm> loading;
  core::Subscription taken;
  std::vector<double> values;
};

MATCHER_P(ValuesAre, expected, "") {
  if (arg.size() != expected.size()) return false;
  for (size_t i = 0; i < arg.size(); ++i)
    if (std::abs(arg[i] - expected[i]) > 1e-9) return false;
  return true;
}

TEST_F(WaLoadingWmTest, FollowsTheStatusUntilTheFirstLoadEnds) {
  struct Case {
    const char* name;
    std::vector<ChatModuleStatus> statuses;  // the first is the status at opening
    std::vector<double> expected;           // every value taken, the last after the reset
  };
  const std::vector<Case> cases = {
      {"none, then a start", {ChatModuleStatus::none, ChatModuleStatus::initing}, {0.0, 0.2}},
      // Without a repository a ready module counts as no chats synced yet.
      {"ready without chats, back to none mid-way, still followed",
       {ChatModuleStatus::initing, ChatModuleStatus::ready, ChatModuleStatus::none,
        ChatModuleStatus::initing},
       {0.2, 0.3, 0.0, 0.2}},
      // A QR sign-in ends the first load: the later sign-in leaves the bar hidden.
      {"unauthorized at opening", {ChatModuleStatus::unauthorized, ChatModuleStatus::ready}, {0.0}},
      {"disconnected after a start",
       {ChatModuleStatus::initing, ChatModuleStatus::disconnected, ChatModuleStatus::initing},
       {0.2, 0.0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    makeModule();
    module->status().set(c.statuses.front());
    open();
    for (size_t i = 1; i < c.statuses.size(); ++i) module->status().set(c.statuses[i]);
    waitPastTheReset();
    EXPECT_THAT(values, ValuesAre(c.expected));
    loading->disposeWaLoadingWm();
    loading.reset();
  }
}

TEST_F(WaLoadingWmTest, ADisposalBeforeTheResetChangesNothing) {
  makeModule();
  module->status().set(ChatModuleStatus::initing);
  open();
  module->status().set(ChatModuleStatus::unauthorized);
  loading->disposeWaLoadingWm();
  waitPastTheReset();
  EXPECT_THAT(values, ValuesAre(std::vector{0.2}));
  loading.reset();
}

TEST_F(WaLoadingWmTest, FollowsTheFirstSyncOfFourChatsThenHides) {
  // A page already signed in, so that the start needs no QR code.
  QFile pairing(cache.file("pairing"));
  ASSERT_TRUE(pairing.open(QIODevice::WriteOnly));
  pairing.write("4917600000000@c.us");
  pairing.close();
  nlohmann::json chats = nlohmann::json::array();
  for (int i = 1; i <= 4; ++i) chats.push_back({{"id", "491510000000" + std::to_string(i) + "@c.us"}});
  testing::FakeWhatsappPage signedIn({.account = {{"chats", chats}}, .pairingFile = pairing.fileName()});
  installBrowser();
  makeModule(signedIn.url());
  open();
  auto started = std::make_shared<bool>(false);
  pending.push_back(initAndMark(*module, started));
  waitUntil([&] { return *started; }, kDeadline);
  noteBrowser();
  waitUntil([&] { return values.back() == 0.0; }, kDeadline);
  EXPECT_THAT(values, ValuesAre(std::vector{0.0, 0.2, 0.3, 0.475, 0.65, 0.825, 1.0, 0.0}));

  // Opened again over the synced module: full at once, then hidden.
  loading->disposeWaLoadingWm();
  open();
  waitPastTheReset();
  EXPECT_THAT(values, ValuesAre(std::vector{1.0, 0.0}));
  // The browser goes before the page's server does.
  run(module->onAppWillClose());
}

}  // namespace
}  // namespace lumra::whatsapp
