/*
 * Scheduled messages are loaded, created, changed and deleted through the repository, with
 * Telegram's answers and updates scripted. A command sends a request, but the visible list follows
 * what Telegram reports: a load fills it, a successful send adds to it and a deletion update
 * removes from it. The tests therefore check the requests and the list separately, and often check
 * that the list has not moved yet between a command and its update. The providers and the account
 * come from the base fixture, and the repository reaches the providers through functions.
 */
#include "telegram/module/send_later/tg_send_later_repository.h"

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "core/ids/telegram_object_id.h"
#include "core/ids/unified_object_id_mapper.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using testing::waitUntil;

constexpr std::int64_t kSendLaterChat = 70;
// In Unix seconds, the unit of `send_date`, so it can be compared with a request directly and
// turned into a QDateTime with fromSecsSinceEpoch.
constexpr qint64 kSendAt = 1'900'000'000;

// Builds a message as it appears in answers and updates. Leaving out the date leaves out the whole
// scheduling state, which is how the tests make a message that has no set time to be sent.
json textMessage(std::int64_t chatId, std::int64_t id, const std::string& text,
                 std::optional<qint64> sendAt) {
  json message = {
      {"@type", "message"},
      {"id", id},
      {"chat_id", chatId},
      {"content",
       {{"@type", "messageText"},
        {"text", {{"@type", "formattedText"}, {"text", text}, {"entities", json::array()}}}}}};
  if (sendAt)
    message["scheduling_state"] = {{"@type", "messageSchedulingStateSendAtDate"},
                                   {"send_date", *sendAt}};
  return message;
}

// Holds a repository over the account's message providers and helpers that read its list as plain
// ids. Updates are pushed in by hand, so a test decides when Telegram reports something.
class TgSendLaterRepositoryTest : public testing::AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    core::UnifiedObjectIdMapper::registerKind<core::TelegramObjectId>();
    repository = std::make_unique<TgSendLaterRepository>(
        [this]() -> MessagesProvider& { return providers.messages; },
        [this]() -> ScheduledMessagesProvider& { return providers.scheduledMessages; });
  }
  // The repository goes first because its functions reach into the fixture's providers, which the
  // base class may take down.
  void TearDown() override {
    repository.reset();
    AccountFixture::TearDown();
  }

  const std::vector<core::SendLaterMessageEntity>& listOf(std::int64_t chatId) {
    // Returned by reference, so the empty list must outlive the call; hence static. A chat with no
    // value reads the same as one with an empty list.
    static const std::vector<core::SendLaterMessageEntity> none;
    const auto& value = repository->sendLaterMessages().value(core::TelegramObjectId(chatId));
    return value ? *value : none;
  }
  // Keeps the order of the list, so comparing the result also checks the order.
  std::vector<std::int64_t> listedIds(std::int64_t chatId) {
    std::vector<std::int64_t> ids;
    for (const auto& entry : listOf(chatId))
      ids.push_back(entry.messageId.as<core::TelegramObjectId>().nativeValue());
    return ids;
  }
  std::vector<json> sentOf(const std::string& type) const {
    std::vector<json> out;
    for (const auto& request : account.sent())
      if (request["@type"] == type) out.push_back(request);
    return out;
  }
  // The chat is taken from the message itself. The old id 1 is the one the scripted `sendMessage`
  // answer gives to the pending message.
  void sendSucceeded(json message) {
    deliver({{"@type", "updateMessageSendSucceeded"}, {"message", message}, {"old_message_id", 1}},
            message["chat_id"].get<std::int64_t>());
  }
  // The last message id is filled in for both types, so the scheduling test would notice if it
  // changed the request.
  core::CreateSendLaterMessageDto dto(
      QString text, core::SendLaterMessageType type = core::SendLaterMessageType::regardless) {
    return {.dialogId = core::TelegramObjectId(kSendLaterChat),
            .messageText = std::move(text),
            .sendDate = QDateTime::fromSecsSinceEpoch(kSendAt),
            .type = type,
            .sendIfNewerThanMessageId = core::TelegramObjectId(5)};
  }

  std::unique_ptr<TgSendLaterRepository> repository;
};

// Three messages come in and two are listed, since the one without a send date is dropped.
// "second" has the later date but stays in front, so the list is not sorted by date.
TEST_F(TgSendLaterRepositoryTest, LoadsTheChatsScheduledMessagesInTelegramsOrder) {
  account.answer("getChatScheduledMessages",
                 {{"@type", "messages"},
                  {"total_count", 3},
                  {"messages",
                   {textMessage(kSendLaterChat, 9 << 20, "second", kSendAt + 60),
                    textMessage(kSendLaterChat, 4 << 20, "first", kSendAt),
                    textMessage(kSendLaterChat, 5 << 20, "once online", std::nullopt)}}});
  await(repository->loadScheduledMessages(core::TelegramObjectId(kSendLaterChat)));
  const auto& list = listOf(kSendLaterChat);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0],
            (core::SendLaterMessageEntity{.messageId = core::TelegramObjectId(9 << 20),
                                          .dialogId = core::TelegramObjectId(kSendLaterChat),
                                          .messageText = "second",
                                          .sendDate = QDateTime::fromSecsSinceEpoch(kSendAt + 60),
                                          .status = core::SendLaterMessageStatus::pending,
                                          .type = core::SendLaterMessageType::regardless}));
  EXPECT_EQ(list[1].messageText, "first");
  EXPECT_EQ(list[1].status, core::SendLaterMessageStatus::pending);

  // A failed load keeps what was listed.
  account.answer("getChatScheduledMessages",
                 {{"@type", "error"}, {"code", 500}, {"message", "down"}});
  // The error does not reach the caller: this await would fail the test if the load threw.
  await(repository->loadScheduledMessages(core::TelegramObjectId(kSendLaterChat)));
  EXPECT_EQ(listOf(kSendLaterChat).size(), 2u);
}

TEST_F(TgSendLaterRepositoryTest, SchedulingSendsAPlainScheduledMessageListedOnceSent) {
  // This answer describes a message still being sent, with the provisional id 1. It must not be
  // listed, or the entry would later appear a second time under its final id.
  account.answer("sendMessage", textMessage(kSendLaterChat, 1, "pending", kSendAt));
  for (const auto type :
       {core::SendLaterMessageType::regardless, core::SendLaterMessageType::ifNoReply})
    await(repository->addSendLaterMessage(dto("See you", type)));
  EXPECT_TRUE(listedIds(kSendLaterChat).empty());

  const auto requests = sentOf("sendMessage");
  ASSERT_EQ(requests.size(), 2u);
  // The options are compared as a whole, so a field added, lost or changed fails the test, not
  // just the ones that matter for scheduling.
  const json expectedOptions = {
      {"@type", "messageSendOptions"},
      {"direct_messages_chat_topic_id", 0},
      {"disable_notification", true},
      {"from_background", false},
      {"protect_content", false},
      {"allow_paid_broadcast", false},
      {"paid_message_star_count", 0},
      {"update_order_of_installed_sticker_sets", false},
      {"scheduling_state", {{"@type", "messageSchedulingStateSendAtDate"}, {"send_date", kSendAt}}},
      {"effect_id", 0},
      {"sending_id", 0},
      {"only_preview", false}};
  for (const auto& request : requests) {
    EXPECT_EQ(request["chat_id"], kSendLaterChat);
    EXPECT_EQ(request["message_thread_id"], 0);
    EXPECT_EQ(request["options"], expectedOptions);
    EXPECT_EQ(request["input_message_content"]["@type"], "inputMessageText");
    EXPECT_EQ(request["input_message_content"]["text"]["text"], "See you");
    EXPECT_EQ(request["input_message_content"]["text"]["entities"], json::array());
    EXPECT_EQ(request["input_message_content"]["clear_draft"], true);
  }
  EXPECT_EQ(requests[0], requests[1]) << "the send-later type does not reach Telegram";

  // The same success arrives twice and must give one entry. The third message has no scheduling
  // state, so it has gone out already and does not belong in the list.
  sendSucceeded(textMessage(kSendLaterChat, 3 << 20, "See you", kSendAt));
  sendSucceeded(textMessage(kSendLaterChat, 3 << 20, "See you", kSendAt));
  sendSucceeded(textMessage(kSendLaterChat, 6 << 20, "sent now", std::nullopt));
  EXPECT_EQ(listedIds(kSendLaterChat), std::vector<std::int64_t>{3 << 20});
}

// A change takes two requests, text first and then date. The entry shows the old text even after
// both succeed, and only a reload brings the new one.
TEST_F(TgSendLaterRepositoryTest, ChangingEditsTextThenDateAndListsTheOldValuesUntilReloaded) {
  account.answer("getChatScheduledMessages",
                 {{"@type", "messages"},
                  {"messages", {textMessage(kSendLaterChat, 4 << 20, "old", kSendAt)}}});
  await(repository->loadScheduledMessages(core::TelegramObjectId(kSendLaterChat)));
  account.answer("editMessageText", textMessage(kSendLaterChat, 4 << 20, "new", kSendAt));
  account.answer("editMessageSchedulingState", {{"@type", "ok"}});
  auto changed = dto("new");
  // One hour after the date first listed, so the request can be told from one that repeats the old
  // date.
  changed.sendDate = QDateTime::fromSecsSinceEpoch(kSendAt + 3600);
  await(repository->changeSendLaterMessage(changed, core::TelegramObjectId(4 << 20)));

  std::vector<std::string> order;
  // The load is filtered out, leaving only the requests made by the change, in the order they were
  // sent.
  for (const auto& request : account.sent())
    if (request["@type"] != "getChatScheduledMessages") order.push_back(request["@type"]);
  EXPECT_EQ(order, (std::vector<std::string>{"editMessageText", "editMessageSchedulingState"}));
  const auto date = sentOf("editMessageSchedulingState").front();
  EXPECT_EQ(date["message_id"], 4 << 20);
  EXPECT_EQ(date["scheduling_state"]["send_date"], kSendAt + 3600);
  EXPECT_EQ(sentOf("editMessageText").front()["input_message_content"]["text"]["text"], "new");
  EXPECT_EQ(listOf(kSendLaterChat).front().messageText, "old");

  account.answer("getChatScheduledMessages",
                 {{"@type", "messages"},
                  {"messages", {textMessage(kSendLaterChat, 4 << 20, "new", kSendAt + 3600)}}});
  await(repository->loadScheduledMessages(core::TelegramObjectId(kSendLaterChat)));
  EXPECT_EQ(listOf(kSendLaterChat).front().messageText, "new");

  // A refused text leaves the date alone.
  account.answer("editMessageText",
                 {{"@type", "error"}, {"code", 400}, {"message", "MESSAGE_NOT_MODIFIED"}});
  EXPECT_THROW(await(repository->changeSendLaterMessage(changed, core::TelegramObjectId(4 << 20))),
               TdlibCoreException);
  // The one request is from the first change. The refused text threw before a second date could be
  // sent, so the message is not left half changed.
  EXPECT_EQ(sentOf("editMessageSchedulingState").size(), 1u);
}

// Both chats hold messages with the same ids, 4 << 20 and 5 << 20, so removing by message id alone
// would also empty the other chat's entry.
TEST_F(TgSendLaterRepositoryTest, DeletedMessagesLeaveOnlyTheirChatsList) {
  constexpr std::int64_t kOther = 71;
  for (const auto chatId : {kSendLaterChat, kOther}) {
    // The answer is set anew in each round because its messages must carry the id of the chat
    // being loaded.
    account.answer("getChatScheduledMessages", {{"@type", "messages"},
                                                {"messages",
                                                 {textMessage(chatId, 4 << 20, "a", kSendAt),
                                                  textMessage(chatId, 5 << 20, "b", kSendAt)}}});
    await(repository->loadScheduledMessages(core::TelegramObjectId(chatId)));
  }
  account.answer("deleteMessages", {{"@type", "ok"}});
  // The command only sends the request. Its "ok" leaves both entries in place until the update
  // below arrives.
  await(repository->deleteSendLaterMessage(core::TelegramObjectId(kSendLaterChat),
                                           core::TelegramObjectId(4 << 20)));
  const auto request = sentOf("deleteMessages").front();
  EXPECT_EQ(request["chat_id"], kSendLaterChat);
  EXPECT_EQ(request["message_ids"], json::array({4 << 20}));
  EXPECT_EQ(request["revoke"], true);
  EXPECT_EQ(listedIds(kSendLaterChat).size(), 2u) << "the entry leaves when Telegram reports it";

  deliver({{"@type", "updateDeleteMessages"},
           {"chat_id", kSendLaterChat},
           {"message_ids", {4 << 20}},
           {"is_permanent", true},
           {"from_cache", false}},
          kSendLaterChat);
  EXPECT_EQ(listedIds(kSendLaterChat), std::vector<std::int64_t>{5 << 20});
  // The other chat keeps both entries, in their loaded order.
  EXPECT_EQ(listedIds(kOther), (std::vector<std::int64_t>{4 << 20, 5 << 20}));
}

}  // namespace
}  // namespace lumra::telegram
