/*
 * Checks that the page model turns the chats merged by an aggregator into the filtered list and
 * keeps the focus in step with it. The two models refer to each other: the focus model reads the
 * rows through a callback into the page model, which in turn clears the focus when its chat
 * disappears. initChatsWm has to be paired with disposeChatsWm.
 */
#include "inbox/chats/chats_view_wm.h"

#include <gtest/gtest.h>

#include "inbox/fake_modules.h"
#include "tests/support/test_support.h"

namespace lumra::inbox {
namespace {

using core::MessengerId;
using testing::waitUntil;

class ChatsViewWmTest : public ::testing::Test {
 protected:
  ChatsViewWmTest() {
    whatsapp->dialogsOnInit = {whatsapp->makeDialog("anna", "Anna"),
                               whatsapp->makeDialog("ben", "Ben")};
    // The model listens before the modules publish anything; the opposite order has a test of its
    // own below.
    wm.initChatsWm();
    aggregator->init();
    waitUntil([&] { return aggregator->dialogs().value()->size() == 2; });
  }
  ~ChatsViewWmTest() override { wm.disposeChatsWm(); }

  // The order of the members matters: the map is filled while the aggregator is built, and only
  // then can the fake be looked up.
  std::map<MessengerId, testing::FakeChatModule*> fakes;
  std::unique_ptr<core::ChatModulesAggregator> aggregator =
      test::aggregatorOverFakes({MessengerId::whatsapp}, fakes);
  testing::FakeChatModule* whatsapp = fakes.at(MessengerId::whatsapp);
  // The callback reads wm, which is declared later, so it must not run before wm is constructed.
  FocusingListChatsWm focusing{[this]() -> const DialogList& { return wm.filteredChats(); }};
  // Both predicates accept everything, so neither holds a chat back.
  ChatsViewWm wm{*aggregator, focusing, [](const auto&) { return true; },
                 [](const auto&) { return true; }};
};

TEST_F(ChatsViewWmTest, MergedListFeedsTheChatList) {
  waitUntil([&] { return wm.filteredChats().size() == 2; });
  EXPECT_EQ(wm.allChats().size(), 2u);
}

TEST_F(ChatsViewWmTest, APageOpenedAfterTheModulesPublishedShowsTheirChats) {
  FocusingListChatsWm laterFocus{[]() -> const DialogList& {
    // Static, because the callback returns a reference that has to outlive the call.
    static const DialogList none;
    return none;
  }};
  ChatsViewWm later{*aggregator, laterFocus, [](const auto&) { return true; },
                    [](const auto&) { return true; }};
  later.initChatsWm();
  waitUntil([&] { return later.filteredChats().size() == 2; });
  later.disposeChatsWm();
}

TEST_F(ChatsViewWmTest, FocusedDialogThatLeftTheListLosesTheFocus) {
  waitUntil([&] { return wm.filteredChats().size() == 2; });
  focusing.focusIndex(1);
  const auto ben = focusing.focusedDialog().value();
  ASSERT_TRUE(ben);

  // Publishes the first chat alone; the focus on the second is dropped within this call.
  whatsapp->dialogs()->setDialogs({wm.allChats().front()});
  EXPECT_FALSE(focusing.focusedDialog().value());

  // A focused compose chat stays focused: it is not in the merged list but among the page's.
  auto compose = testing::FakeChatModule(MessengerId::unknown).makeDialog("1", std::nullopt);
  wm.chatsListController().updateComposeDialogs({compose});
  waitUntil([&] { return !wm.filteredChats().empty() && wm.filteredChats().front() == compose; });
  focusing.focusIndex(0);
  // Runs the update again with the compose chat focused.
  wm.updateChats();
  EXPECT_EQ(focusing.focusedDialog().value(), compose);
}

TEST_F(ChatsViewWmTest, FocusIndexOutsideTheListDoesNothing) {
  waitUntil([&] { return wm.filteredChats().size() == 2; });
  focusing.focusIndex(0);
  // Index 5 in a list of two is ignored and the focus stays on 0, whereas nullopt clears it.
  focusing.focusIndex(5);
  EXPECT_EQ(focusing.focusedTileIndex(), 0);
  focusing.focusIndex(std::nullopt);
  EXPECT_EQ(focusing.focusedTileIndex(), -1);
}

}  // namespace
}  // namespace lumra::inbox
