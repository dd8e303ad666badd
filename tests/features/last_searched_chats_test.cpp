/*
 * Runs the repository over a real app database and checks that repeated searches collapse into one
 * entry per chat, newest first.
 */
#include <gtest/gtest.h>

#include "feature_fixture.h"
#include "features/last_searched_chats/last_searched_chats_repository.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::features {
namespace {

using testing::await;

TEST(LastSearchedChatsTest, KeepsOneEntryPerChatNewestFirst) {
  testing::AppDatabaseFixture database;
  testing::FakeChatModule module(core::MessengerId::imessage);
  module.registerMappers();
  LastSearchedChatsRepository repository(
      std::make_unique<LastSearchedChatsSqliteDs>(database.db()));
  for (const auto* chat : {"ann", "bob", "ann"}) {
    await(repository.upsertLastSearchedChat(module.id(chat)));
    // The pause keeps the search dates apart; the strict date comparison below needs bob and the
    // second ann to differ.
    testing::pumpEvents(std::chrono::milliseconds(5));
  }
  // A chat of a messenger that is not there in this run.
  database.exec("INSERT INTO last_searched_chats VALUES ('gone-1', '2030-01-01T00:00:00.000Z')");

  const auto chats = await(repository.getLastSearchedChats());
  // Four writes give two entries: the second ann replaces the first, and the gone-1 row is left
  // out although it is in the table.
  ASSERT_EQ(chats.size(), 2u);
  EXPECT_EQ(chats[0].chatId, module.id("ann"));
  EXPECT_EQ(chats[1].chatId, module.id("bob"));
  EXPECT_GT(chats[0].searchDate, chats[1].searchDate);
  EXPECT_TRUE(database
                  .column("SELECT search_date FROM last_searched_chats WHERE chat_id = '" +
                          module.id("ann").value().toStdString() + "'")[0]
                  .ends_with("Z"));
}

}  // namespace
}  // namespace lumra::features
