/*
 * Checks who counts as the signed-in user, how a sender's title is found, and how TDLib's seconds
 * become dates. The fixture attaches three real providers to one in-memory account, whose canned
 * answers supply the user's id, a user and a chat.
 */
#include "telegram/engine/text/message_sender_utils.h"

#include <gtest/gtest.h>

#include "core/errors.h"
#include "testing/in_memory_account/in_memory_account.h"
#include "support/test_support.h"
#include "telegram/engine/providers/chats_provider.h"
#include "telegram/engine/providers/entity_providers.h"
#include "telegram/engine/providers/options_provider.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using namespace std::chrono_literals;

json userSender(int id) {
  return {{"@type", "messageSenderUser"}, {"user_id", id}};
}
const json kChatSender = {{"@type", "messageSenderChat"}, {"chat_id", 5}};

class MessageSenderUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The integer option holds its value as a string, which has to match the numeric user_id 42 in
    // the sender.
    account.answer("getOption", {{"@type", "optionValueInteger"}, {"value", "42"}});
    account.answer("getUser",
                   {{"@type", "user"}, {"id", 42}, {"first_name", "Ann"}, {"last_name", ""}});
    account.answer("getChat", {{"@type", "chat"}, {"id", 5}, {"title", "Hikers"}});
    await(options.attach(account.toolbox()));
    await(users.attach(account.toolbox()));
    await(chats.attach(account.toolbox()));
  }
  testing::InMemoryAccount account;
  OptionsProvider options;
  UsersProvider users;
  ChatsProvider chats;
};

TEST_F(MessageSenderUtilsTest, OnlyTheSignedInUserIsMeAndChatsAreAnsweredWithoutAsking) {
  EXPECT_FALSE(await(MessageSenderUtils::isMe(options, kChatSender), 30s));
  // A chat can't be the signed-in user, so the answer comes without a getOption request.
  EXPECT_TRUE(account.sent().empty());
  EXPECT_TRUE(await(MessageSenderUtils::isMe(options, userSender(42)), 30s));
  EXPECT_FALSE(await(MessageSenderUtils::isMe(options, userSender(43)), 30s));
}

TEST_F(MessageSenderUtilsTest, TitlesAreTheChatsTitleOrTheUsersName) {
  EXPECT_EQ(await(MessageSenderUtils::title(users, chats, kChatSender), 30s), "Hikers");
  // The last name is empty, and no trailing space may remain after "Ann".
  EXPECT_EQ(await(MessageSenderUtils::title(users, chats, userSender(42)), 30s), "Ann");
  // An unknown sender type gives no title rather than an error.
  EXPECT_EQ(await(MessageSenderUtils::title(users, chats, json{{"@type", "messageSenderBot"}}), 30s),
            std::nullopt);
}

TEST(TdlibDateTest, SecondsBecomeLocalTimeWithinTheRepresentableRange) {
  EXPECT_EQ(TdlibDate::asDate(1'700'000'000).toMSecsSinceEpoch(), 1'700'000'000'000);
  EXPECT_EQ(TdlibDate::asDate(0).timeSpec(), Qt::LocalTime);
  // The limit is 8.64e12 seconds, or 100 million days, either side of the epoch, and is itself
  // included. One second more throws.
  EXPECT_NO_THROW(TdlibDate::asDate(8'640'000'000'000));
  EXPECT_THROW(TdlibDate::asDate(8'640'000'000'001), core::RangeError);
  EXPECT_THROW(TdlibDate::asDate(-8'640'000'000'001), core::RangeError);
}

}  // namespace
}  // namespace lumra::telegram
