/*
 * Creates, fills, empties and deletes split inboxes through their commands, starting each test
 * with one inbox named Work. A command runs once its parameters are filled, and its effect appears
 * later in splitInboxes, so the tests wait on that state. The selected tab is represented by
 * splitInbox in the initial command data, which the remove and delete commands read and the add
 * command ignores.
 */
#include "command_fixture.h"
#include "inbox/command_bar/commands/split_inbox_commands.h"

namespace lumra::inbox::test {
namespace {

class SplitInboxCommandsTest : public CommandFixture {
 protected:
  SplitInboxCommandsTest() {
    startModules();
    // The list must be loaded first; inboxNames() dereferences its data without checking.
    waitUntil([&] { return splitInboxes->splitInboxes().data().has_value(); });
    work = await(splitInboxes->createSplitInbox("Work"));
  }

  std::vector<QString> inboxNames() const {
    std::vector<QString> names;
    for (const auto& inbox : *splitInboxes->splitInboxes().data()) names.push_back(inbox.name);
    return names;
  }

  features::SplitInboxModel work;
};

TEST_F(SplitInboxCommandsTest, NewSplitInboxCreatesANamedInboxButNotABlankOne) {
  auto& create = command<CreateSplitInboxCommand>();
  EXPECT_EQ(create.selectNewInboxName->prompt(), "e.g. \"Work\", \"Clients\", \"Friends\"");
  create.setInputParam(std::make_shared<StringInputSuggestion>("New Split Inbox named:", "   "));
  // The blank name before this one creates nothing, and this one is stored trimmed, as "Clients".
  create.setInputParam(std::make_shared<StringInputSuggestion>("New Split Inbox named:", " Clients "));
  waitUntil([&] { return inboxNames().size() == 2; });
  // Gives an unwanted third inbox time to appear before the exact comparison.
  pumpEvents();
  EXPECT_EQ(inboxNames(), (std::vector<QString>{"Work", "Clients"}));
}

TEST_F(SplitInboxCommandsTest, AddAndRemoveAChatThroughTheInboxOfTheSelectedTab) {
  const auto alice = imessage->makeDialog("a", "Alice");
  const auto bob = imessage->makeDialog("b", "Bob");
  imessage->dialogsOnInit = {alice, bob};
  // The modules already run, so a new init is needed to load the dialogs set above.
  await(aggregator->reInitModule(core::MessengerId::imessage));

  auto& add = command<AddChatToSplitInboxCommand>();
  registry().initialCommandDataRepository().splitInbox = work;
  EXPECT_FALSE(add.runIfPossible()) << "adding never takes the selected tab";
  add.setInputParam(std::make_shared<SelectChatSuggestion>(alice));
  EXPECT_EQ(add.currentInputParam().value(), add.selectSplitInboxParam);
  add.setInputParam(std::make_shared<SelectSplitInboxSuggestion>(work));
  waitUntil([&] { return splitInboxes->splitInboxChats().data()->size() == 1; });

  auto& remove = command<RemoveChatFromSplitInboxCommand>();
  // The inbox comes from the selected tab, so only the chat is still missing.
  EXPECT_FALSE(remove.runIfPossible());
  ASSERT_TRUE(remove.selectChatParam());
  EXPECT_EQ(remove.currentInputParam().value(), remove.selectChatParam());
  EXPECT_EQ(remove.currentInputParam().value()->prompt(), "Select chat to remove from Work");
  const auto offered = await(remove.selectChatParam()->suggestionsFetcher(""));
  // Bob is loaded too but was not added to Work, so an empty query offers Alice alone.
  ASSERT_EQ(offered.size(), 1u) << "only the inbox's own chats";
  EXPECT_EQ(offered[0]->title(), "Alice");

  remove.setInputParam(offered[0]);
  waitUntil([&] { return splitInboxes->splitInboxChats().data()->empty(); });
}

TEST_F(SplitInboxCommandsTest, DeleteSplitInboxDeletesTheSelectedTabsInboxAtOnce) {
  registry().initialCommandDataRepository().splitInbox = work;
  // The inbox is the only input needed and the tab supplies it, so the command runs without
  // asking.
  EXPECT_TRUE(command<RemoveSplitInboxCommand>().runIfPossible());
  waitUntil([&] { return inboxNames().empty(); });
}

}  // namespace
}  // namespace lumra::inbox::test
