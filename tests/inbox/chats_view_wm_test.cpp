#include "inbox/chats/chats_view_wm.h"

#include <gtest/gtest.h>

#include "core/aggregator/chat_modules_aggregator.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "tests/support/test_support.h"

namespace lumra::inbox {
namespace {

using core::MessengerId;
using testing::waitUntil;

class ChatsViewWmTest : public ::testing::Test {
 protected:
  static std::unique_ptr<core::ChatModulesAggregator> makeAggregator(
      testing::FakeChatModule*& whatsapp) {
    std::vector<std::unique_ptr<core::ChatModulesAggregator::Module>> modules;
    auto module = std::make_unique<testing::FakeChatModule>(MessengerId::whatsapp);
    whatsapp = module.get();
    whatsapp->dialogsOnInit = {whatsapp->makeDialog("anna", "Anna"),
                               whatsapp->makeDialog("ben", "Ben")};
    modules.push_back(std::move(module));
    auto aggregator = std::make_unique<core::ChatModulesAggregator>(std::move(modules));
    aggregator->initMappers();
    return aggregator;
  }

  ChatsViewWmTest() {
    wm.initChatsWm();
    aggregator->init();
    waitUntil([&] { return aggregator->dialogs().value()->size() == 2; });
  }
  ~ChatsViewWmTest() override { wm.disposeChatsWm(); }

  testing::FakeChatModule* whatsapp = nullptr;
  std::unique_ptr<core::ChatModulesAggregator> aggregator = makeAggregator(whatsapp);
  FocusingListChatsWm focusing{[this]() -> const DialogList& { return wm.filteredChats(); }};
  ChatsViewWm wm{*aggregator, focusing, [](const auto&) { return true; },
                 [](const auto&) { return true; }};
};

TEST_F(ChatsViewWmTest, MergedListFeedsTheChatList) {
  waitUntil([&] { return wm.filteredChats().size() == 2; });
  EXPECT_EQ(wm.allChats().size(), 2u);
}

TEST_F(ChatsViewWmTest, FocusedDialogThatLeftTheListLosesTheFocus) {
  waitUntil([&] { return wm.filteredChats().size() == 2; });
  focusing.focusIndex(1);
  const auto ben = focusing.focusedDialog().value();
  ASSERT_TRUE(ben);

  whatsapp->dialogs()->setDialogs({wm.allChats().front()});
  EXPECT_FALSE(focusing.focusedDialog().value());

  // A focused compose chat stays focused: it is not in the merged list but among the page's.
  auto compose = testing::FakeChatModule(MessengerId::unknown).makeDialog("1", std::nullopt);
  wm.chatsListController().updateComposeDialogs({compose});
  waitUntil([&] { return !wm.filteredChats().empty() && wm.filteredChats().front() == compose; });
  focusing.focusIndex(0);
  wm.updateChats();
  EXPECT_EQ(focusing.focusedDialog().value(), compose);
}

TEST_F(ChatsViewWmTest, FocusIndexOutsideTheListDoesNothing) {
  waitUntil([&] { return wm.filteredChats().size() == 2; });
  focusing.focusIndex(0);
  focusing.focusIndex(5);
  EXPECT_EQ(focusing.focusedTileIndex(), 0);
  focusing.focusIndex(std::nullopt);
  EXPECT_EQ(focusing.focusedTileIndex(), -1);
}

}  // namespace
}  // namespace lumra::inbox
