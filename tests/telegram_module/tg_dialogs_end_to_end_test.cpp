#include <gtest/gtest.h>

#include "dialogs_fixture.h"
#include "telegram/module/send_later/tg_send_later_repository.h"
#include "telegram_test_support.h"
#include "tg_module_fixture.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using testing::FakeTdjson;
using testing::waitUntil;

// The module over the scripted library with the real dialogs repository.
class TgDialogsEndToEndTest : public testing::TgModuleTest {
 protected:
  void SetUp() override { stores.open(); }
  void TearDown() override {
    TgModuleTest::TearDown();
    stores.close();
  }

  testing::DialogsStores stores;
};

std::string line(json rule) { return rule.dump() + "\n"; }

// The chats the scripted account lists, as getChat gives them.
std::string chatAnswers() {
  const json settings = {{"@type", "chatNotificationSettings"}, {"use_default_mute_for", true}, {"mute_for", 0}};
  const json chats[] = {{{"@type", "chat"}, {"id", 2000}, {"title", "Bo Hart"}, {"unread_count", 1},
                         {"type", {{"@type", "chatTypePrivate"}, {"user_id", 2000}}},
                         {"notification_settings", settings}},
                        {{"@type", "chat"}, {"id", -1001234}, {"title", "Reading club"}, {"unread_count", 0},
                         {"type", {{"@type", "chatTypeSupergroup"}, {"supergroup_id", 1234}, {"is_channel", false}}},
                         {"notification_settings", settings}}};
  std::string rules;
  for (const json& chat : chats)
    rules += json{{"on", {{"@type", "getChat"}, {"chat_id", chat["id"]}}}, {"answer", chat}, {"repeat", true}}.dump() + "\n";
  return rules;
}

json addedToMainList(std::int64_t chatId) {
  return {{"@type", "updateChatAddedToList"}, {"chat_id", chatId}, {"chat_list", {{"@type", "chatListMain"}}}};
}

TEST_F(TgDialogsEndToEndTest, TheAccountsChatsAreListedAndASentMessageBecomesTheirLast) {
  makeModule(testing::fakeTdjsonPath(), [this](ProvidersOf providers) {
    return std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(
        stores.repository(AccountSources::of(std::move(providers))));
  });
  const std::string rules =
      chatAnswers() +
      line({{"on", {{"@type", "loadChats"}}},
            {"emit", {addedToMainList(2000), addedToMainList(-1001234)}},
            {"also", true}}) +
      line({{"on", {{"@type", "sendMessage"}}}, {"reply", "sentMessage"}, {"user_id", 1000}, {"delay_ms", 50}, {"repeat", true}});
  FakeTdjson::playScripts({"common", "signed_in", "chats"}, rules);
  await(module->init());

  auto& dialogs = *module->dialogsRepository();
  waitUntil([&] { return dialogs.dialogs().value()->size() == 2; });
  std::vector<QString> titles;
  for (const auto& dialog : *dialogs.dialogs().value())
    titles.push_back(dialog->primaryInfo()->title().value_or(""));
  EXPECT_EQ(titles, (std::vector<QString>{"Bo Hart", "Reading club"}));
  const auto bo = dialogs.dialogs().value()->front();
  EXPECT_EQ(bo->lastMessagePreview()->messageText(), "Lunch at noon?");
  EXPECT_EQ(bo->unreadCount(), 1);

  await(dialogs.sendMessage(std::make_shared<const core::SendTextMessageDTO>(
      core::TelegramObjectId(2000), "On my way")));
  // Pending first, then sent under the id Telegram gave it.
  ASSERT_EQ(sent("sendMessage").size(), 1u);
  waitUntil([&] {
    const auto& preview = bo->lastMessagePreview();
    return preview->messageText() == "On my way" && preview->messageId() != core::TelegramObjectId(1);
  });
}

TEST_F(TgDialogsEndToEndTest, AMessageScheduledThroughTheAggregatorIsListedButNotTheChatsLast) {
  makeModule(
      testing::fakeTdjsonPath(),
      [this](ProvidersOf providers) {
        return std::unique_ptr<core::DialogsRepository<core::UnifiedDialogEntity>>(
            stores.repository(AccountSources::of(std::move(providers))));
      },
      [](ProvidersOf providers) {
        return std::make_unique<TgSendLaterRepository>(
            [providers]() -> MessagesProvider& { return providers().messages; },
            [providers]() -> ScheduledMessagesProvider& { return providers().scheduledMessages; });
      });
  const std::string rules =
      chatAnswers() +
      line({{"on", {{"@type", "loadChats"}}}, {"emit", {addedToMainList(2000)}}, {"also", true}}) +
      line({{"on", {{"@type", "sendMessage"}}}, {"reply", "sentMessage"}, {"user_id", 1000}, {"delay_ms", 50}, {"repeat", true}});
  FakeTdjson::playScripts({"common", "signed_in", "chats"}, rules);
  await(module->init());
  auto& dialogs = *module->dialogsRepository();
  waitUntil([&] { return dialogs.dialogs().value()->size() == 1; });
  const auto bo = dialogs.dialogs().value()->front();

  const auto sendAt = QDateTime::currentDateTime().addDays(1);
  await(aggregator->addSendLaterMessage({.dialogId = core::TelegramObjectId(2000),
                                         .messageText = "Happy birthday!",
                                         .sendDate = sendAt,
                                         .type = core::SendLaterMessageType::ifNoReply}));
  auto& listed = module->sendLaterRepository()->sendLaterMessages()[core::TelegramObjectId(2000)];
  waitUntil([&] { return listed.value() && listed.value()->size() == 1; });
  EXPECT_EQ(listed.value()->front().messageText, "Happy birthday!");
  EXPECT_EQ(listed.value()->front().sendDate.toSecsSinceEpoch(), sendAt.toSecsSinceEpoch());
  EXPECT_EQ(bo->lastMessagePreview()->messageText(), "Lunch at noon?");
}

}  // namespace
}  // namespace lumra::telegram
