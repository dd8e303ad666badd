#include <gtest/gtest.h>

#include "core/assets/material_icons.h"
#include "core/ui/chats_text_styles.h"
#include "dialogs_fixture.h"
#include "rich_text_runs.h"
#include "telegram/engine/text/message_sender_utils.h"
#include "telegram/engine/text/preview_span.h"
#include "telegram/module/dialogs/telegram_dialog_preview.h"
#include "telegram/module/dialogs/telegram_mute.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using testing::waitUntil;

class TelegramDialogEntityTest : public testing::DialogsFixture {
 protected:
  // The dialog of a chat of `type`, listed.
  std::shared_ptr<core::UnifiedDialogEntity> listedDialog(std::int64_t chatId, json type) {
    addChat(chatId, "Chat", std::move(type), textMessage(chatId, 1, 100));
    if (!repository) makeRepository();
    account.deliverAll(listed(chatId));
    return DialogsFixture::listedDialog(chatId);
  }
  void deliverLastMessage(std::int64_t chatId, json message) {
    account.deliverAll({{{"@type", "updateChatLastMessage"},
                         {"chat_id", chatId},
                         {"last_message", std::move(message)},
                         {"positions", json::array()}}});
  }
  void deliverTelegramMute(std::int64_t chatId, int muteFor) {
    deliverToChat({{"@type", "updateChatNotificationSettings"},
                   {"chat_id", chatId},
                   {"notification_settings",
                    {{"@type", "chatNotificationSettings"},
                     {"use_default_mute_for", false},
                     {"mute_for", muteFor}}}});
  }
  std::vector<int> sentMutes() const {
    std::vector<int> out;
    for (const auto& request : sentOf("setChatNotificationSettings"))
      out.push_back(request["notification_settings"]["mute_for"].get<int>());
    return out;
  }
};

TEST_F(TelegramDialogEntityTest, TypeAndGroupFlagFollowTheChatType) {
  struct Case {
    json type;
    core::DialogType dialogType;
    bool isGroup;
  };
  const Case cases[] = {
      {chatType("chatTypePrivate"), core::DialogType::user, false},
      {chatType("chatTypeSecret"), core::DialogType::user, false},
      {chatType("chatTypeBasicGroup"), core::DialogType::group, true},
      {chatType("chatTypeSupergroup"), core::DialogType::group, true},
      {chatType("chatTypeSupergroup", true), core::DialogType::channel, true},
  };
  std::int64_t chatId = 0;
  for (const auto& c : cases) {
    const auto dialog = listedDialog(++chatId, c.type);
    EXPECT_EQ(dialog->dialogType(), c.dialogType) << c.type.dump();
    EXPECT_EQ(dialog->isGroup(), c.isGroup) << c.type.dump();
    EXPECT_EQ(dialog->primaryInfo()->isGroup(), c.isGroup) << c.type.dump();
  }
}

TEST_F(TelegramDialogEntityTest, PreviewShowsTheSenderOutsidePrivateChats) {
  const json photo = {
      {"@type", "messagePhoto"},
      {"photo", {{"@type", "photo"}, {"sizes", json::array()}}},
      {"caption", {{"@type", "formattedText"}, {"text", ""}, {"entities", json::array()}}}};
  struct Case {
    const char* name;
    json type;
    std::int64_t sender;
    std::optional<json> content;
    QString expected;
  };
  const Case cases[] = {
      {"own message in a group", chatType("chatTypeBasicGroup"), kMe, {}, "You: hi"},
      {"own message in a private chat", chatType("chatTypePrivate"), kMe, {}, "hi"},
      {"someone in a secret chat", chatType("chatTypeSecret"), 7, {}, "User7: hi"},
      {"photo without caption in a group", chatType("chatTypeSupergroup"), 7, photo, "User7"},
      {"photo without caption in a private chat", chatType("chatTypePrivate"), 7, photo, ""},
  };
  std::int64_t chatId = 0;
  for (const auto& c : cases) {
    const auto dialog = listedDialog(++chatId, c.type);
    json message = textMessage(chatId, 2, c.sender);
    if (c.content) message["content"] = *c.content;
    deliverLastMessage(chatId, message);
    waitUntil(
        [&] { return dialog->lastMessagePreview()->messageId() == core::TelegramObjectId(2); });
    EXPECT_EQ(dialog->lastMessagePreview()->messageText(), c.expected) << c.name;
    EXPECT_TRUE(dialog->lastMessagePreview()->hasSpanBuilder()) << c.name;
  }
}

TEST_F(TelegramDialogEntityTest, MediaPreviewsLeadWithTheirContentIcon) {
  const json noCaption = {{"@type", "formattedText"}, {"text", ""}, {"entities", json::array()}};
  const json place = {{"@type", "location"}, {"latitude", 1.0}, {"longitude", 2.0}};
  struct Case {
    const char* name;
    json content;
    bool draft;
    const char* icon;
  };
  const Case cases[] = {
      {"voice note",
       {{"@type", "messageVoiceNote"},
        {"voice_note", {{"@type", "voiceNote"}, {"duration", 5}}},
        {"caption", noCaption}},
       false,
       "mic"},
      {"document",
       {{"@type", "messageDocument"},
        {"document", {{"@type", "document"}, {"file_name", "a.pdf"}}},
        {"caption", noCaption}},
       false,
       "file_present"},
      {"location", {{"@type", "messageLocation"}, {"location", place}}, false, "place"},
      {"poll",
       {{"@type", "messagePoll"},
        {"poll",
         {{"@type", "poll"},
          {"question",
           {{"@type", "formattedText"}, {"text", "Lunch?"}, {"entities", json::array()}}}}}},
       false,
       "poll"},
      {"photo without minithumbnail",
       {{"@type", "messagePhoto"},
        {"photo", {{"@type", "photo"}, {"sizes", json::array()}}},
        {"caption", noCaption}},
       false,
       "photo"},
      {"voice note draft", {{"@type", "inputMessageVoiceNote"}, {"duration", 5}}, true, "mic"},
      {"document draft", {{"@type", "inputMessageDocument"}}, true, "insert_drive_file"},
  };
  const core::ui::ChatsTextStyles styles(core::ui::appTheme());
  const auto& tile = styles.dialogTile();
  std::int64_t chatId = 0;
  for (const auto& c : cases) {
    const auto dialog = listedDialog(++chatId, chatType("chatTypePrivate"));
    core::RichTextSpan span;
    int side = 14;
    if (c.draft) {
      account.deliverAll({{{"@type", "updateChatDraftMessage"},
                           {"chat_id", chatId},
                           {"draft_message",
                            {{"@type", "draftMessage"},
                             {"date", 1'800'000'000},
                             {"input_message_text", c.content}}},
                           {"positions", json::array()}}});
      waitUntil([&] { return dialog->draft().has_value(); });
      span = await(dialog->draft()->spanBuilder(styles));
    } else {
      json message = textMessage(chatId, 2, 7);
      message["content"] = c.content;
      deliverLastMessage(chatId, message);
      waitUntil(
          [&] { return dialog->lastMessagePreview()->messageId() == core::TelegramObjectId(2); });
      span = await(dialog->lastMessagePreview()->getMessageSpan(styles));
      side = qRound(fontSizeOf(tile.message.font));
    }
    const auto pieces = testing::richTextRuns(span.html);
    ASSERT_FALSE(pieces.empty()) << c.name;
    const auto& lead = pieces.front();
    ASSERT_TRUE(lead.isImage()) << c.name << ": " << span.html.toStdString();
    const QImage icon = core::materialIcon(c.icon, QSize(side, side), tile.messageColor).toImage();
    EXPECT_EQ(lead.image.convertToFormat(QImage::Format_ARGB32),
              icon.convertToFormat(QImage::Format_ARGB32))
        << c.name;
    EXPECT_EQ(lead.size, QSize(side, side)) << c.name;
    EXPECT_EQ(lead.alignment, QTextCharFormat::AlignMiddle) << c.name;
  }
}

TEST_F(TelegramDialogEntityTest, SenderTitlesAreCutAfterTenCharacters) {
  const std::pair<QString, QString> cases[] = {
      {"Alexandrina", "Alexandrin…"},   // 11 letters
      {"Alexandrinas", "Alexandrin…"},  // more
      {"Alexandra", "Alexandra"},       // fewer, kept whole
      {"Alexandrin", "Alexandrin"},     // 10
      {"Alexandri😀", "Alexandri😀"},     // an emoji ending the piece stays whole
      {"Alexandrin😀x", "Alexandrin…"},  // an emoji at the cut is not split
      {"Alexandr😀in", "Alexandr😀i"},    // shorter than 11 characters in 11 units
  };
  for (const auto& [title, expected] : cases)
    EXPECT_EQ(TelegramDialogPreview::cutSenderTitle(title), expected) << title.toStdString();
}

TEST_F(TelegramDialogEntityTest, DraftAndDateFollowTheChatListEntry) {
  const auto dialog = listedDialog(1, chatType("chatTypePrivate"));
  EXPECT_FALSE(dialog->draft());
  account.deliverAll(
      {{{"@type", "updateChatDraftMessage"},
        {"chat_id", 1},
        {"draft_message",
         {{"@type", "draftMessage"},
          {"date", 1'800'000'000},
          {"input_message_text",
           {{"@type", "inputMessageText"},
            {"text",
             {{"@type", "formattedText"}, {"text", "unsent"}, {"entities", json::array()}}}}}}},
        {"positions", json::array()}}});
  waitUntil([&] { return dialog->draft().has_value(); });
  EXPECT_EQ(dialog->draft()->text, "unsent");
  EXPECT_EQ(dialog->date(), TdlibDate::asDate(1'800'000'000));
}

TEST_F(TelegramDialogEntityTest, ReadInboxSetsTheUnreadCountAndAnnouncesIt) {
  const auto dialog = listedDialog(1, chatType("chatTypePrivate"));
  int announced = 0;
  auto unreadEvents = events.eventsStream().listen([&](const core::AppEventPtr& event) {
    if (dynamic_cast<const core::UpdatedUnreadCount*>(event.get())) ++announced;
  });
  int notified = 0;
  auto heard = dialog->addListener([&] { ++notified; });
  deliverToChat({{"@type", "updateChatReadInbox"},
                 {"chat_id", 1},
                 {"last_read_inbox_message_id", 1},
                 {"unread_count", 4}});
  EXPECT_EQ(dialog->unreadCount(), 4);
  EXPECT_GE(notified, 1);
  waitUntil([&] { return announced == 1; });
}

TEST_F(TelegramDialogEntityTest, MuteStaysInStepBothWays) {
  const core::TelegramObjectId id(1);
  const auto now = QDateTime::currentDateTime();
  muteStore->updateNotificationSettingsByNative({id, false});
  const auto dialog = listedDialog(1, chatType("chatTypePrivate"));
  // Telegram's own setting, agreeing with the app's, is not sent back.
  deliverTelegramMute(1, 0);
  EXPECT_TRUE(sentMutes().empty());

  // Each app change from then on, the first one too, is sent; Telegram's echo of it is not
  // sent back.
  struct Step {
    core::DialogNotificationSettings app;
    std::vector<int> accepted;
  };
  const Step steps[] = {
      {{id, false, now.addSecs(60)}, {60, 59}},
      {{id, true}, {TelegramMute::kForever}},
      {{id, false, now.addSecs(90 * 60)}, {5400, 5399}},
      {{id, false}, {0}},
  };
  for (const auto& step : steps) {
    const auto before = sentMutes().size();
    muteStore->updateNotificationSettingsByNative(step.app);
    ASSERT_EQ(sentMutes().size(), before + 1);
    const int sent = sentMutes().back();
    EXPECT_TRUE(std::ranges::find(step.accepted, sent) != step.accepted.end()) << sent;
    deliverTelegramMute(1, sent);
    EXPECT_EQ(sentMutes().size(), before + 1) << "echo of " << sent << " sent back";
  }
}

// Before a chat's row first shows, the app already has Telegram's mute, and the user's change
// goes to Telegram rather than being undone by it once the row shows.
TEST_F(TelegramDialogEntityTest, AChatWhoseRowNeverShowedHasTelegramsMuteAndSendsTheUsers) {
  addChat(1, "Muted", chatType("chatTypePrivate"),
          textMessage(1, 1, 100))["notification_settings"]["mute_for"] = TelegramMute::kForever;
  makeRepository();
  account.deliverAll(listed(1));
  EXPECT_TRUE(DialogsFixture::listedDialog(1)->isMuted());

  const auto dialog = listedDialog(2, chatType("chatTypePrivate"));
  EXPECT_FALSE(dialog->isMuted());
  await(muteStore->updateNotificationSettings({core::TelegramObjectId(2), true}));
  EXPECT_EQ(sentMutes(), std::vector<int>{TelegramMute::kForever});
}

// Telegram ignores a chat's own mute_for while the chat follows its scope's default.
TEST_F(TelegramDialogEntityTest, AChatOnDefaultSettingsIsMutedAndUnmutedOffTheDefault) {
  const core::TelegramObjectId id(1);
  muteStore->updateNotificationSettingsByNative({id, false});
  const auto dialog = listedDialog(1, chatType("chatTypePrivate"));
  json telegram = {{"@type", "chatNotificationSettings"},
                   {"use_default_mute_for", true},
                   {"mute_for", 0},
                   {"use_default_sound", true},
                   {"sound_id", "0"}};
  const auto deliverTelegramSettings = [&] {
    deliverToChat({{"@type", "updateChatNotificationSettings"},
                   {"chat_id", 1},
                   {"notification_settings", telegram}});
  };
  deliverTelegramSettings();
  ASSERT_TRUE(sentOf("setChatNotificationSettings").empty());

  struct Step {
    core::DialogNotificationSettings app;
    int muteFor;
  };
  for (const auto& step : {Step{{id, true}, TelegramMute::kForever}, Step{{id, false}, 0}}) {
    SCOPED_TRACE(step.muteFor);
    const auto before = sentOf("setChatNotificationSettings").size();
    muteStore->updateNotificationSettingsByNative(step.app);
    const auto sent = sentOf("setChatNotificationSettings");
    ASSERT_EQ(sent.size(), before + 1);
    json expected = telegram;
    expected["use_default_mute_for"] = false;
    expected["mute_for"] = step.muteFor;
    EXPECT_EQ(sent.back()["notification_settings"], expected);
    telegram = expected;
    deliverTelegramSettings();
  }
}

TEST_F(TelegramDialogEntityTest, ATimedTelegramMuteKeepsItsEnd) {
  const auto dialog = listedDialog(1, chatType("chatTypePrivate"));
  const core::TelegramObjectId id(1);
  struct Case {
    int muteFor;
    bool muted;
    bool timed;
  };
  const Case cases[] = {
      {3600, false, true}, {TelegramMute::kForever, true, true}, {0, false, false}};
  for (const auto& c : cases) {
    const auto now = QDateTime::currentDateTime();
    deliverTelegramMute(1, c.muteFor);
    const auto& app = muteStore->settings().value(id);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->muted, c.muted) << c.muteFor;
    EXPECT_EQ(app->mutedUntil.has_value(), c.timed) << c.muteFor;
    if (c.timed) {
      EXPECT_NEAR(now.secsTo(*app->mutedUntil), c.muteFor, 2) << c.muteFor;
    }
    EXPECT_EQ(dialog->isMuted(), c.muteFor != 0) << c.muteFor;
  }
  // None of Telegram's own changes went back to it.
  EXPECT_TRUE(sentMutes().empty());
}

}  // namespace
}  // namespace lumra::telegram
