/*
 * Builds message rows from TDLib JSON and checks what they show: the forward box or reply quote,
 * the delivery status, a channel post's views and the reactions. Chat, reply state and reactions
 * are handed to a row when it is built; after that it changes through updates delivered by the
 * fixture or through setMessage(), which rebuilds the same row from a message and chat. The last
 * test needs no widget and checks the two functions that decide whether a message counts as in a
 * group and as outgoing.
 */
#include "telegram/module/message/telegram_message_widget.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "conversation/messages/reactions/reaction_badge.h"
#include "conversation/messages/unified_forwarded_message_widget.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "core/assets/material_icons.h"
#include "core/ui/chats_text_styles.h"
#include "message_rows_fixture.h"
#include "rich_text_runs.h"
#include "td_test_objects.h"
#include "telegram/engine/text/preview_span.h"
#include "telegram/module/message/telegram_forwarded_message.h"
#include "telegram/module/message/telegram_message_reactions.h"
#include "telegram/module/messages/telegram_reply_to_state.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::waitUntil;

// A sent message counts as read when its id is at or below lastReadOutbox, so the default of 0
// leaves positive ids unread.
json chatOfType(json type, std::int64_t lastReadOutbox = 0) {
  return {{"@type", "chat"},
          {"id", 5},
          {"type", std::move(type)},
          {"last_read_outbox_message_id", lastReadOutbox}};
}

json privateChat(std::int64_t lastReadOutbox = 0) {
  return chatOfType({{"@type", "chatTypePrivate"}, {"user_id", 100}}, lastReadOutbox);
}

// is_channel is what parts a channel from a group, since both have the type chatTypeSupergroup.
json channelChat() {
  return chatOfType({{"@type", "chatTypeSupergroup"}, {"supergroup_id", 3}, {"is_channel", true}});
}

// sender_id is user 100 even when outgoing is true, so tests of the user's own messages rest on
// is_outgoing and not on the sender.
json message(std::int64_t id, json content = textContent("hello"), bool outgoing = false) {
  return {{"@type", "message"},
          {"id", id},
          {"chat_id", 5},
          {"is_outgoing", outgoing},
          {"date", 1'772'000'000},
          {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", 100}}},
          {"content", std::move(content)}};
}

json emptyCaption() {
  return {{"@type", "formattedText"}, {"text", ""}, {"entities", json::array()}};
}

class TelegramMessageWidgetTest : public testing::MessageRowsFixture {
 protected:
  // The row belongs to the fixture's window and lives on after the test lets go of the reference.
  // replyTo stays the caller's, so it has to outlive the row, or the row must be deleted first.
  TelegramMessageWidget& row(json shown, std::optional<json> chat = std::nullopt,
                             TelegramReplyToState* replyTo = nullptr) {
    // Looked up before shown is moved into the widget, which leaves shown without its fields.
    auto& reactions = reactionsOf(shown);
    auto* widget = new TelegramMessageWidget(
        *services, std::move(shown), std::move(chat), popovers, replyTo, reactions,
        [this] { ++replies; }, true, &window);
    widget->setGeometry(0, 0, 800, 300);
    widget->show();
    return *widget;
  }

  int replies = 0;
};

TEST_F(TelegramMessageWidgetTest,
       AForwardedReplyShowsTheForwardBoxWithoutQuoteAndCannotBeAnswered) {
  // Has both forward_info and reply_to, and the forward wins: neither the quote nor its loading
  // form may appear, and a double click must leave the reply callback uncalled.
  json forwarded = message(9);
  forwarded["forward_info"] = {
      {"@type", "messageForwardInfo"},
      {"origin", {{"@type", "messageOriginHiddenUser"}, {"sender_name", "Someone"}}}};
  forwarded["reply_to"] = {{"@type", "messageReplyToMessage"}, {"chat_id", 5}, {"message_id", 4}};
  account.answer("getMessage", {{"@type", "error"}, {"code", 404}, {"message", "Not Found"}});
  TelegramReplyToState replyTo(sources, forwarded);
  auto& shown = row(forwarded, privateChat(), &replyTo);

  ASSERT_TRUE(shown.forwarded());
  EXPECT_TRUE(shown.findChild<conversation::UnifiedForwardedMessageWidget*>());
  EXPECT_FALSE(shown.findChild<conversation::UnifiedRepliedMessageWidget*>());
  EXPECT_FALSE(shown.findChild<conversation::UnifiedRepliedMessageLoadingWidget*>());
  QTest::mouseDClick(shown.unified(), Qt::LeftButton);
  EXPECT_EQ(replies, 0);
}

TEST_F(TelegramMessageWidgetTest, AQuoteLeadsWithTheRepliedContentsIconOrPicture) {
  enum class Lead { picture, micIcon, text };
  const struct {
    const char* name;
    json content;
    Lead lead;
    QString text;
  } cases[] = {
      {"photo",
       {{"@type", "messagePhoto"},
        {"photo",
         {{"@type", "photo"}, {"sizes", json::array()}, {"minithumbnail", redMinithumbnail()}}},
        {"caption", emptyCaption()}},
       Lead::picture,
       "Photo"},
      {"voice note",
       {{"@type", "messageVoiceNote"},
        {"voice_note", {{"@type", "voiceNote"}, {"duration", 5}}},
        {"caption", emptyCaption()}},
       Lead::micIcon,
       "Voice note (5 seconds)"},
      {"text", textContent("<b>the message</b>"), Lead::text, "<b>the message</b>"},
  };
  const auto& theme = core::ui::appTheme();
  // The lead image is a square with the side of the quote's font size. Taking it from the theme
  // keeps the expectation right when the text style changes.
  const int iconSide = qRound(fontSizeOf(core::ui::ChatsTextStyles(theme).message().message.font));
  for (const auto& c : cases) {
    // Set before the reply state is made, as the quote needs the content of message 4.
    account.answer("getMessage", message(4, c.content));
    json reply = message(9);
    reply["reply_to"] = {{"@type", "messageReplyToMessage"}, {"chat_id", 5}, {"message_id", 4}};
    TelegramReplyToState replyTo(sources, reply);
    auto* shown = &row(reply, privateChat(), &replyTo);
    waitUntil(
        [&] { return shown->findChild<conversation::UnifiedRepliedMessageWidget*>() != nullptr; });

    auto* quoted =
        testing::richQuoteText(*shown->findChild<conversation::UnifiedRepliedMessageWidget*>());
    ASSERT_NE(quoted, nullptr) << c.name;
    const auto pieces = testing::richTextRuns(quoted->text());
    ASSERT_FALSE(pieces.empty()) << c.name;
    QString text;
    // An image has a run of its own in front of the label, so the runs are joined before the text
    // is searched.
    for (const auto& piece : pieces) text += piece.text;
    EXPECT_TRUE(text.contains(c.text)) << c.name << ": " << text.toStdString();
    const auto& lead = pieces.front();
    switch (c.lead) {
      case Lead::picture:
        ASSERT_TRUE(lead.isImage()) << c.name;
        EXPECT_TRUE(isRed(lead.image.pixelColor(lead.image.rect().center()))) << c.name;
        EXPECT_EQ(lead.size, QSize(iconSide, iconSide)) << c.name;
        break;
      case Lead::micIcon: {
        ASSERT_TRUE(lead.isImage()) << c.name;
        const QImage mic =
            core::materialIcon("mic", QSize(iconSide, iconSide), theme.colors.primary)
                .toImage()
                .convertToFormat(QImage::Format_ARGB32);
        // Both images are brought to one format first, because QImages of different formats
        // compare unequal.
        EXPECT_EQ(lead.image.convertToFormat(QImage::Format_ARGB32), mic) << c.name;
        EXPECT_EQ(lead.alignment, QTextCharFormat::AlignMiddle) << c.name;
        break;
      }
      // The bold tags are part of the expected text: a quote that read them as markup would lose
      // them.
      case Lead::text:
        EXPECT_TRUE(std::ranges::none_of(pieces, &testing::RichTextRun::isImage)) << c.name;
        break;
    }
    // The window would keep the widget after this pass, while replyTo, whose address the widget
    // was given, ends with it. So the widget goes first.
    delete shown;
  }
}

// The forward box names where the message came from, while the row's own sender stays the user. A
// user origin becomes a participant of chat 5, the chat the row is in; a chat or channel origin
// keeps its own chat id, without the channel's message id; a hidden user is left with just a name.
TEST_F(TelegramMessageWidgetTest, AnOutgoingForwardNamesItsOrigin) {
  const struct {
    json origin;
    core::MessageSender sender;
  } cases[] = {
      {{{"@type", "messageOriginUser"}, {"sender_user_id", 42}},
       core::MessageParticipantSender{core::TelegramObjectId(42), core::TelegramObjectId(5)}},
      {{{"@type", "messageOriginChat"}, {"sender_chat_id", -77}},
       core::MessageChatSender{core::TelegramObjectId(-77)}},
      {{{"@type", "messageOriginChannel"}, {"chat_id", -88}, {"message_id", 3}},
       core::MessageChatSender{core::TelegramObjectId(-88)}},
      {{{"@type", "messageOriginHiddenUser"}, {"sender_name", "Anon"}},
       core::MessageNameSender{"Anon"}},
  };
  // Compares the fields once the alternatives match. The last line takes a name sender for
  // granted, so two senders of a further alternative would make std::get throw.
  const auto same = [](const core::MessageSender& a, const core::MessageSender& b) {
    if (a.index() != b.index()) return false;
    if (const auto* p = std::get_if<core::MessageParticipantSender>(&a)) {
      const auto& q = std::get<core::MessageParticipantSender>(b);
      return p->messengerParticipantId == q.messengerParticipantId && p->dialogId == q.dialogId;
    }
    if (const auto* c = std::get_if<core::MessageChatSender>(&a))
      return c->chatId == std::get<core::MessageChatSender>(b).chatId;
    return std::get<core::MessageNameSender>(a).name == std::get<core::MessageNameSender>(b).name;
  };
  std::int64_t id = 20;
  for (const auto& c : cases) {
    json forwarded = message(++id, textContent("passed on"), true);
    forwarded["forward_info"] = {{"@type", "messageForwardInfo"}, {"origin", c.origin}};
    auto& shown = row(forwarded, privateChat());
    ASSERT_TRUE(shown.forwarded()) << c.origin.dump();
    EXPECT_TRUE(same(shown.forwarded()->getForwardedMessageSender(), c.sender)) << c.origin.dump();
    EXPECT_TRUE(std::holds_alternative<core::MessageMyProfileSender>(shown.getSender()));
  }
}

TEST_F(TelegramMessageWidgetTest, ACaptionedPhotoHasNoRowTextWhileATextMessageCopiesItsText) {
  const json photo = {
      {"@type", "messagePhoto"},
      {"photo", {{"sizes", json::array()}}},
      {"caption", {{"@type", "formattedText"}, {"text", "Look"}, {"entities", json::array()}}}};
  // Filled first, so that an unchanged clipboard proves that copying the photo row wrote nothing,
  // not even its caption.
  QGuiApplication::clipboard()->setText("before");
  row(message(1, photo)).unified()->onCopyPressed();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  row(message(2, textContent("the words"))).unified()->onCopyPressed();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "the words");
}

// Ticks compare the message id with the chat's last read outgoing id: 10 against 9 is unread and
// gives one, 10 against 10 gives two. The rebuild then brings a chat that stops at 3, as an older
// copy would, and the ticks must not drop back.
TEST_F(TelegramMessageWidgetTest, OneTickUntilReadThenTwoAndAnOlderChatKeepsTwo) {
  auto& shown = row(message(10, textContent("hi"), true), privateChat(9));
  ASSERT_TRUE(shown.status());
  EXPECT_EQ(shown.status()->ticks(), 1);
  deliverToChat(
      {{"@type", "updateChatReadOutbox"}, {"chat_id", 5}, {"last_read_outbox_message_id", 10}});
  EXPECT_EQ(shown.status()->ticks(), 2);
  shown.setMessage(message(10, textContent("hi"), true), privateChat(3), true);
  EXPECT_EQ(shown.status()->ticks(), 2);
}

TEST_F(TelegramMessageWidgetTest, ASendingOrFailedMessageShowsTheSpinner) {
  for (const char* state : {"messageSendingStatePending", "messageSendingStateFailed"}) {
    json sending = message(11, textContent("hi"), true);
    sending["sending_state"] = {{"@type", state}};
    // With the chat read up to 20, message 11 would have two ticks if it were sent. The sending
    // state takes precedence, so the count is 0.
    auto& shown = row(sending, privateChat(20));
    EXPECT_TRUE(shown.status()->isSending()) << state;
    EXPECT_EQ(shown.status()->ticks(), 0) << state;
  }
}

// A status first built without a chat takes its read position from setMessage(). The update that
// reads up to 10 changes nothing, before as well as after the rebuild with chat 9: one tick comes
// from 10 against 9, two from the next rebuild's 10 against 10.
TEST_F(TelegramMessageWidgetTest, AStatusWithoutAChatFollowsNoReceiptsUntilARebuildBringsOne) {
  auto& shown = row(message(10, textContent("hi"), true));
  auto* status = shown.status();
  EXPECT_EQ(status->ticks(), 0);
  deliverToChat(
      {{"@type", "updateChatReadOutbox"}, {"chat_id", 5}, {"last_read_outbox_message_id", 10}});
  EXPECT_EQ(status->ticks(), 0);
  shown.setMessage(shown.message(), privateChat(9), true);
  EXPECT_EQ(shown.status(), status) << "the status lives on across builds";
  EXPECT_EQ(status->ticks(), 1);
  deliverToChat(
      {{"@type", "updateChatReadOutbox"}, {"chat_id", 5}, {"last_read_outbox_message_id", 10}});
  EXPECT_EQ(status->ticks(), 1);
  shown.setMessage(shown.message(), privateChat(10), true);
  EXPECT_EQ(status->ticks(), 2);
}

// The post is marked outgoing, so without the channel rule it would carry ticks. The views follow
// the interaction info update from 12 to 13 with no setMessage() call.
TEST_F(TelegramMessageWidgetTest, AChannelPostShowsItsViewsAndNoTicks) {
  json post = message(30, textContent("news"), true);
  post["is_channel_post"] = true;
  post["interaction_info"] = {{"@type", "messageInteractionInfo"}, {"view_count", 12}};
  auto& shown = row(post, channelChat());
  EXPECT_EQ(shown.status()->views(), "12");
  EXPECT_EQ(shown.status()->ticks(), 0);
  deliver({{"@type", "updateMessageInteractionInfo"},
           {"chat_id", 5},
           {"message_id", 30},
           {"interaction_info", {{"@type", "messageInteractionInfo"}, {"view_count", 13}}}},
          5);
  EXPECT_EQ(shown.status()->views(), "13");
}

// The reactions widget is created on demand and removed again, not left empty, when an update
// brings an empty list. Both changes are waited for, as they need not be done when deliver()
// returns.
TEST_F(TelegramMessageWidgetTest, TheReactionsRowComesWithTheFirstReactionAndGoesWithTheLast) {
  knownUser(100, "Ann Lee");
  auto& shown = row(message(40));
  const auto badges = [&] { return shown.findChildren<conversation::ReactionBadge*>().size(); };
  EXPECT_FALSE(shown.findChild<TelegramMessageReactions*>());
  const json reaction = {{"@type", "messageReaction"},
                         {"type", {{"@type", "reactionTypeEmoji"}, {"emoji", "👍"}}},
                         {"total_count", 1},
                         {"is_chosen", false},
                         {"recent_sender_ids", {userSender(100)}}};
  deliver({{"@type", "updateMessageReactions"},
           {"chat_id", 5},
           {"message_id", 40},
           {"reactions", {reaction}}},
          5);
  waitUntil([&] { return badges() == 1; });
  deliver({{"@type", "updateMessageReactions"},
           {"chat_id", 5},
           {"message_id", 40},
           {"reactions", json::array()}},
          5);
  waitUntil([&] { return !shown.findChild<TelegramMessageReactions*>(); });
}

// A message is outgoing when is_outgoing is set, it is no channel post, and the chat is no
// channel. A missing chat counts as neither group nor channel, so the message alone then decides.
// A supergroup is a group just while is_channel is false.
TEST(TelegramMessageRules, GroupRuleAndOutgoingFollowTheChatType) {
  const auto chat = [](json type) { return std::optional<json>(chatOfType(std::move(type))); };
  const struct {
    const char* name;
    std::optional<json> chat;
    bool inGroup;
    bool outgoing;
  } cases[] = {
      {"no chat", std::nullopt, false, true},
      {"private", chat({{"@type", "chatTypePrivate"}}), false, true},
      {"secret", chat({{"@type", "chatTypeSecret"}}), false, true},
      {"basic group", chat({{"@type", "chatTypeBasicGroup"}}), true, true},
      {"supergroup", chat({{"@type", "chatTypeSupergroup"}, {"is_channel", false}}), true, true},
      {"channel", chat({{"@type", "chatTypeSupergroup"}, {"is_channel", true}}), false, false},
  };
  const json own = message(1, textContent("x"), true);
  json post = own;
  post["is_channel_post"] = true;
  // For post and message(1) the answer is the same in every chat type, so the table has no column
  // for them.
  for (const auto& c : cases) {
    EXPECT_EQ(isMessageInGroup(c.chat), c.inGroup) << c.name;
    EXPECT_EQ(isOutgoingMessage(own, c.chat), c.outgoing) << c.name;
    EXPECT_FALSE(isOutgoingMessage(post, c.chat)) << c.name;
    EXPECT_FALSE(isOutgoingMessage(message(1), c.chat)) << c.name;
  }
}

}  // namespace
}  // namespace lumra::telegram
