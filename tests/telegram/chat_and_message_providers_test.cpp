/*
 * Checks how the providers for messages, chats and scheduled messages pass TDLib updates on to
 * their listeners, and what their operations send. Updates enter through an in-memory account, the
 * attached provider picks those that concern it, and subscriptions narrow them by type, chat and
 * message id. Delivery is asynchronous, so the tests wait for an expected update or for a marker
 * sent behind the others before they compare. A subscription lives as long as the object returned
 * for it, which is why the tests hold on to them. The last test compares complete requests,
 * including the fields the caller never passes.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <nlohmann/json.hpp>

#include "testing/in_memory_account/in_memory_account.h"
#include "support/test_support.h"
#include "telegram/engine/providers/chats_provider.h"
#include "telegram/engine/providers/messages_provider.h"
#include "telegram/engine/providers/scheduled_messages_provider.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::InMemoryAccount;
using testing::waitUntil;

json newMessage(std::int64_t chatId, std::int64_t id) {
  return {{"@type", "updateNewMessage"},
          {"message", {{"@type", "message"}, {"id", id}, {"chat_id", chatId}}}};
}

// The message inside carries the new id, while the id it had during sending stands beside it. A
// view that knows the message by its old id can be served only if both are taken into account.
json sendSucceeded(std::int64_t chatId, std::int64_t oldId, std::int64_t newId) {
  return {{"@type", "updateMessageSendSucceeded"},
          {"message", {{"@type", "message"}, {"id", newId}, {"chat_id", chatId}}},
          {"old_message_id", oldId}};
}

std::vector<std::string> typesOf(const std::vector<MessageUpdate>& items) {
  std::vector<std::string> types;
  for (const auto& item : items) types.push_back((*item.update)["@type"]);
  return types;
}

class MessagesProviderTest : public ::testing::Test {
 protected:
  // Subscriptions made by the tests receive nothing until the provider is attached to an account.
  void SetUp() override { await(provider.attach(account.toolbox())); }
  // Emits `updates` and then a marker every view sees, and waits for the marker.
  void deliverAll(const std::vector<json>& updates) {
    std::vector<MessageUpdate> marks;
    // The filter goes away when this function returns, so repeated calls don't add up. Filters on
    // other types or on a real chat pass the marker by, but an unfiltered listener collects it as
    // its last item.
    auto marker = provider.filter({"updateMessageIsPinned"},
                                  [&](const MessageUpdate& u) { marks.push_back(u); });
    for (const auto& update : updates) account.deliver(update);
    account.deliver({{"@type", "updateMessageIsPinned"}, {"chat_id", -1}, {"message_id", -1}});
    // Updates are handled in the order of delivery, so the marker's arrival means that all the
    // earlier ones have reached their views.
    waitUntil([&] { return !marks.empty(); });
  }
  InMemoryAccount account;
  MessagesProvider provider;
};

TEST_F(MessagesProviderTest, NothingIsEmittedWhileNobodyListens) {
  // Message 1 gets 10 ms to be handled before anyone subscribes. Without that pause it could still
  // be under way when the listener joins, and the test would not show what it is meant to.
  account.deliver(newMessage(5, 1));
  testing::pumpEvents(10ms);
  std::vector<MessageUpdate> seen;
  auto sub = provider.listen([&](const MessageUpdate& u) { seen.push_back(u); });
  account.deliver(newMessage(5, 2));
  waitUntil([&] { return !seen.empty(); });
  // Leaves room for a late message 1 to turn up; the exact count below would then be two.
  testing::pumpEvents(10ms);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].messageIds, std::vector<std::int64_t>{2});
}

TEST_F(MessagesProviderTest, UpdatesCarryTheChatAndEveryMessageTheyConcern) {
  std::vector<MessageUpdate> seen;
  auto sub = provider.listen([&](const MessageUpdate& u) { seen.push_back(u); });
  // The last two updates, unread reactions and the chat title, are not passed on by this provider,
  // so five of the seven remain.
  deliverAll({
      newMessage(5, 1),
      {{"@type", "updateMessageEdited"}, {"chat_id", 5}, {"message_id", 1}},
      {{"@type", "updateDeleteMessages"}, {"chat_id", 6}, {"message_ids", {3, 4}}},
      sendSucceeded(7, 10, 11),
      {{"@type", "updateMessageSendFailed"},
       {"message", {{"id", 13}, {"chat_id", 7}}},
       {"old_message_id", 12}},
      {{"@type", "updateMessageUnreadReactions"}, {"chat_id", 5}, {"message_id", 1}},
      {{"@type", "updateChatTitle"}, {"chat_id", 5}},
  });
  // This listener subscribed before the marker's filter and hears updates first, so the marker is
  // sure to be in the vector once the wait has ended.
  seen.pop_back();  // the marker
  ASSERT_EQ(typesOf(seen), (std::vector<std::string>{
                               "updateNewMessage", "updateMessageEdited", "updateDeleteMessages",
                               "updateMessageSendSucceeded", "updateMessageSendFailed"}));
  // Where a message changed its id, both are listed with the new one first: old id 10 and new id
  // 11 give {11, 10}. A failed send follows the same rule with {13, 12}, and a deletion lists
  // every id it names.
  const std::vector<std::pair<std::int64_t, std::vector<std::int64_t>>> keys = {
      {5, {1}}, {5, {1}}, {6, {3, 4}}, {7, {11, 10}}, {7, {13, 12}}};
  for (std::size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(seen[i].chatId, keys[i].first) << i;
    EXPECT_EQ(seen[i].messageIds, keys[i].second) << i;
  }
  // The update itself is handed on whole, next to the ids taken from it.
  EXPECT_EQ(*seen[0].update, newMessage(5, 1));
}

TEST_F(MessagesProviderTest, FiltersMatchExactTypesChatsAndMessageIds) {
  std::vector<MessageUpdate> byOldId, contentOnly, everyChat, otherChat;
  // Chat 7 and message 10, which is the old id in the update sent below. The view must match
  // although the message itself now has id 11.
  auto a = provider.filter(
      {"updateMessageSendSucceeded"}, [&](const MessageUpdate& u) { byOldId.push_back(u); }, 7, 10);
  // updateMessageContentOpened starts with this type's name and concerns the same chat, so
  // matching by prefix would let two updates through instead of one.
  auto b = provider.filter(
      {"updateMessageContent"}, [&](const MessageUpdate& u) { contentOnly.push_back(u); }, 5);
  auto c = provider.filter({"updateNewMessage"},
                           [&](const MessageUpdate& u) { everyChat.push_back(u); });
  // No update below concerns chat 9, so this view has to stay empty while the one without a chat
  // collects the messages of chats 5 and 6.
  auto d = provider.filter(
      {"updateNewMessage"}, [&](const MessageUpdate& u) { otherChat.push_back(u); }, 9);
  deliverAll({
      sendSucceeded(7, 10, 11),
      {{"@type", "updateMessageContentOpened"}, {"chat_id", 5}, {"message_id", 1}},
      {{"@type", "updateMessageContent"}, {"chat_id", 5}, {"message_id", 1}},
      newMessage(5, 2),
      newMessage(6, 3),
  });
  EXPECT_EQ(byOldId.size(), 1u);
  EXPECT_EQ(typesOf(contentOnly), std::vector<std::string>{"updateMessageContent"});
  EXPECT_EQ(everyChat.size(), 2u);
  EXPECT_TRUE(otherChat.empty());
}

// Views are filed by chat and message, yet hear an update as one list would call them.
TEST_F(MessagesProviderTest, ViewsOfEveryKindHearAnUpdateInTheOrderTheySubscribed) {
  std::vector<std::string> heard;
  std::vector<core::Subscription> views, late;
  // An empty chat or message stands for any. The callback copies the name because it outlives this
  // call, but refers to the shared list, which is declared before the views and so is destroyed
  // after them.
  const auto view = [&](std::string name, std::optional<std::int64_t> chat,
                        std::optional<std::int64_t> message) {
    views.push_back(provider.filter(
        {"updateMessageSendSucceeded"},
        [&heard, name](const MessageUpdate&) { heard.push_back(name); }, chat, message));
  };
  // Narrow and wide views are subscribed in mixed order on purpose. If the provider served one
  // kind after the other, the sequence compared at the end would come out differently.
  view("new id", 5, 11);
  views.push_back(provider.listen([&](const MessageUpdate&) {
    // This listener has no filter and so hears the marker too. By then the late view exists, and
    // returning here keeps "all" from being recorded twice.
    if (!late.empty()) return;  // the marker
    heard.push_back("all");
    // Joins after the update was sent: does not hear it.
    late.push_back(provider.filter(
        {"updateMessageSendSucceeded"}, [&](const MessageUpdate&) { heard.push_back("late"); },
        5, 11));
  }));
  view("chat", 5, std::nullopt);
  view("old id, any chat", std::nullopt, 10);
  // The message id fits but the chat does not, so this is the one early view missing from the
  // result.
  view("other chat", 6, 10);
  view("old id", 5, 10);
  view("every chat", std::nullopt, std::nullopt);
  deliverAll({sendSucceeded(5, 10, 11)});
  EXPECT_EQ(heard, (std::vector<std::string>{"new id", "all", "chat", "old id, any chat",
                                             "old id", "every chat"}));
}

TEST_F(MessagesProviderTest, ViewsLeftByThousandsLeaveTheOthersHearing) {
  std::vector<std::int64_t> heard;
  auto kept = provider.filter(
      {"updateNewMessage"}, [&](const MessageUpdate& u) { heard.push_back(u.messageIds[0]); }, 5);
  for (int i = 0; i < 1000; ++i) {
    // The subscription ends with each pass of the loop. Its callback fails the test, so a view
    // that stayed behind for id 1 or 999 would be noticed when those messages arrive.
    auto gone = provider.filter({"updateNewMessage"}, [&](const MessageUpdate&) { FAIL(); }, 5, i);
  }
  deliverAll({newMessage(5, 1), newMessage(5, 999)});
  EXPECT_EQ(heard, (std::vector<std::int64_t>{1, 999}));
  // With the thousand short-lived views and the marker's filter gone, this is the last
  // subscription. A leftover entry for any of them would keep the provider from counting as idle.
  kept.cancel();
  EXPECT_TRUE(provider.hasNoListeners());
}

TEST_F(MessagesProviderTest, EveryViewSharesTheAccountsUpdateObject) {
  std::vector<TdObject> emitted, views;
  // Listens to the account's own stream, ahead of the provider, to get hold of the original
  // object. Its first entry is the new message; the marker follows it.
  auto all = account.toolbox().updates().listen([&](const TdObject& u) { emitted.push_back(u); });
  auto a = provider.filter({"updateNewMessage"},
                           [&](const MessageUpdate& u) { views.push_back(u.update); });
  auto b = provider.filter(
      {"updateNewMessage"}, [&](const MessageUpdate& u) { views.push_back(u.update); }, 5);
  deliverAll({newMessage(5, 2)});
  ASSERT_EQ(views.size(), 2u);
  // Compares addresses, not contents: an equal copy would fail. Views with and without a chat must
  // both receive the account's own object.
  EXPECT_EQ(views[0].get(), emitted.front().get());
  EXPECT_EQ(views[1].get(), emitted.front().get());
}

TEST_F(MessagesProviderTest, CancellingTheLastViewMakesTheProviderIdle) {
  auto view = provider.filter({"updateNewMessage"}, [](const MessageUpdate&) {});
  EXPECT_FALSE(provider.hasNoListeners());
  view.cancel();
  EXPECT_TRUE(provider.hasNoListeners());
}

TEST(ChatsProviderTest, FilterFollowsOneChatsChatScopedUpdates) {
  InMemoryAccount account;
  ChatsProvider provider;
  await(provider.attach(account.toolbox()));
  std::vector<std::string> seen;
  // updateChatPosition is asked for here and still must not arrive, because the provider leaves
  // that type out whatever the filter says.
  auto sub = provider.filter(5, {"updateChatPhoto", "updateChatTitle", "updateChatPosition"},
                             [&](const ChatUpdate& u) { seen.push_back((*u.update)["@type"]); });
  account.deliver({{"@type", "updateChatPosition"}, {"chat_id", 5}});  // the chat lists' business
  account.deliver({{"@type", "updateChatPhoto"}, {"chat_id", 6}});
  account.deliver({{"@type", "updateChatPhoto"}, {"chat_id", 5}});
  account.deliver({{"@type", "updateChatTitle"}, {"chat_id", 5}, {"title", "x"}});
  waitUntil([&] { return seen.size() == 2; });
  // The wait ends at the second match; the extra time would reveal a third.
  testing::pumpEvents(10ms);
  EXPECT_EQ(seen, (std::vector<std::string>{"updateChatPhoto", "updateChatTitle"}));
}

TEST(ScheduledMessagesProviderTest, PassesOnOnlyTheScheduledMessagesNews) {
  InMemoryAccount account;
  ScheduledMessagesProvider provider;
  await(provider.attach(account.toolbox()));
  std::vector<json> seen;
  auto sub = provider.listen([&](const TdObject& u) { seen.push_back(*u); });
  const json news = {{"@type", "updateChatHasScheduledMessages"},
                     {"chat_id", 5},
                     {"has_scheduled_messages", true}};
  // The unrelated message goes first, so it has been dealt with by the time the expected update is
  // seen.
  account.deliver(newMessage(5, 1));
  account.deliver(news);
  waitUntil([&] { return !seen.empty(); });
  testing::pumpEvents(10ms);
  EXPECT_EQ(seen, std::vector<json>{news});
}

// What each operation sends: the fields TDLib gets are part of the behaviour.
TEST(ProviderRequestsTest, OperationsSendTheirRequestsWithTheirFixedFields) {
  InMemoryAccount account;
  MessagesProvider messages;
  ChatsProvider chats;
  ScheduledMessagesProvider scheduled;
  for (TdlibDataProvider* p :
       std::initializer_list<TdlibDataProvider*>{&messages, &chats, &scheduled})
    await(p->attach(account.toolbox()));
  // Each operation is awaited, so every request type needs an answer before the first call.
  // Scheduled sending uses the sendMessage answer as well.
  for (const char* type : {"sendMessage", "sendMessageAlbum", "editMessageText", "getMessage"})
    account.answer(type,
                   {{"@type", type == std::string("sendMessageAlbum") ? "messages" : "message"}});
  for (const char* type : {"setChatNotificationSettings", "viewMessages", "addMessageReaction",
                           "editMessageSchedulingState"})
    account.answer(type, {{"@type", "ok"}});

  const json text = {{"@type", "inputMessageText"}};
  const json reply = {{"@type", "inputMessageReplyToMessage"}, {"message_id", 3}};
  const QDateTime at = QDateTime::fromSecsSinceEpoch(1'800'000'000);
  // Sent without a reply, which must appear as an explicit null in reply_to. The album below
  // passes one and must carry it through unchanged.
  await(messages.sendMessage(5, text));
  await(messages.sendMessageAlbum(5, {text, text}, reply));
  await(messages.sendReaction(5, 3, {{"@type", "reactionTypeEmoji"}, {"emoji", "👍"}}));
  await(chats.markAsRead(5, {3, 4}));
  // A chat on its scope's default mute, which TDLib would keep over the chat's own mute_for.
  await(chats.setNotificationSettings(5,
                                      {{"@type", "chatNotificationSettings"},
                                       {"use_default_mute_for", true},
                                       {"mute_for", 0},
                                       {"sound_id", "7"}},
                                      3600));
  await(scheduled.sendScheduledMessage(5, text, at));
  await(scheduled.editScheduledMessageDate(5, 3, at));

  // Used for both scheduled operations: the QDateTime has to come out as the same number of
  // seconds, 1800000000, in send_date.
  const json sendAt = {{"@type", "messageSchedulingStateSendAtDate"}, {"send_date", 1'800'000'000}};
  // Listed in the order of the calls above. In the notification settings use_default_mute_for
  // turns from true to false and mute_for from 0 to 3600, while sound_id stays. The scheduled
  // message differs from the plain one in having send options, with notifications disabled, and no
  // reply_to.
  const std::vector<json> expected = {
      {{"@type", "sendMessage"},
       {"chat_id", 5},
       {"message_thread_id", 0},
       {"reply_to", nullptr},
       {"input_message_content", text}},
      {{"@type", "sendMessageAlbum"},
       {"chat_id", 5},
       {"message_thread_id", 0},
       {"reply_to", reply},
       {"input_message_contents", {text, text}}},
      {{"@type", "addMessageReaction"},
       {"chat_id", 5},
       {"message_id", 3},
       {"reaction_type", {{"@type", "reactionTypeEmoji"}, {"emoji", "👍"}}},
       {"is_big", false},
       {"update_recent_reactions", true}},
      {{"@type", "viewMessages"},
       {"chat_id", 5},
       {"message_ids", {3, 4}},
       {"source", nullptr},
       {"force_read", true}},
      {{"@type", "setChatNotificationSettings"},
       {"chat_id", 5},
       {"notification_settings",
        {{"@type", "chatNotificationSettings"},
         {"use_default_mute_for", false},
         {"mute_for", 3600},
         {"sound_id", "7"}}}},
      {{"@type", "sendMessage"},
       {"chat_id", 5},
       {"message_thread_id", 0},
       {"options",
        {{"@type", "messageSendOptions"},
         {"direct_messages_chat_topic_id", 0},
         {"disable_notification", true},
         {"from_background", false},
         {"protect_content", false},
         {"allow_paid_broadcast", false},
         {"paid_message_star_count", 0},
         {"update_order_of_installed_sticker_sets", false},
         {"scheduling_state", sendAt},
         {"effect_id", 0},
         {"sending_id", 0},
         {"only_preview", false}}},
       {"input_message_content", text}},
      {{"@type", "editMessageSchedulingState"},
       {"chat_id", 5},
       {"message_id", 3},
       {"scheduling_state", sendAt}},
  };
  // Must stop the test on a mismatch, because the loop below reads both lists with the same index.
  ASSERT_EQ(account.sent().size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(account.sent()[i], expected[i]) << i;
}

}  // namespace
}  // namespace lumra::telegram
