/*
 * Checks how a reply state turns the `reply_to` JSON of a message into a sender, a preview, an
 * optional thumbnail and an optional jump target. SetUp scripts the account's answers, `stateFor`
 * puts the reply into message 50 of chat 5, and `load` runs one load to its end and hands back the
 * value. The channel's title does not come from the scripted account but from the look-up given in
 * `context()`, so a test can count those calls or hold them back. An answer must be scripted
 * before the load that is meant to see it.
 */
#include "telegram/module/messages/telegram_reply_to_state.h"

#include <gtest/gtest.h>

#include <QImage>

#include "account_fixture.h"
#include "core/completer.h"
#include "td_test_objects.h"
#include "telegram/module/messages/telegram_message_state.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;

// The replying message lives in this chat, so a reply whose `chat_id` is 5 counts as one within
// the same chat.
constexpr std::int64_t kReplyChat = 5;
// `channelOf` knows this chat alone and gives nullopt for other ids.
constexpr std::int64_t kChannel = -100;

// The entities are empty, so the preview made from this quote can be compared with the bare
// `text`.
json quote(const std::string& text) {
  return {{"@type", "textQuote"},
          {"text", {{"@type", "formattedText"}, {"text", text}, {"entities", json::array()}}},
          {"position", 0},
          {"is_manual", true}};
}

// A reply to message 4 of `chatId`.
json toMessage(std::int64_t chatId, json origin = nullptr, json content = nullptr,
               json quoted = nullptr) {
  // Arguments left out arrive as JSON null and not as missing keys, so the state has to read null
  // as "not given".
  return {{"@type", "messageReplyToMessage"}, {"chat_id", chatId}, {"message_id", 4},
          {"quote", std::move(quoted)},       {"origin", std::move(origin)},
          {"content", std::move(content)}};
}

// Messages, chats, users and stories as the account answers them; the channel's chat comes
// from the dialogs' look-up, which a test may hold back.
class TelegramReplyToStateTest : public testing::AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    // Two messages exist: 4 in the reply's chat and 77 in the channel. Their texts differ, so a
    // preview tells which one was fetched. Another pair of ids gets a 404, which is how the tests
    // make a replied-to message unavailable.
    account.answerWith("getMessage", [](const json& r) -> std::optional<json> {
      const auto key = std::pair(r["chat_id"].get<std::int64_t>(), r["message_id"].get<std::int64_t>());
      if (key == std::pair(kReplyChat, std::int64_t(4)) ||
          key == std::pair(kChannel, std::int64_t(77)))
        return json{{"@type", "message"},
                    {"id", key.second},
                    {"chat_id", key.first},
                    {"sender_id", {{"@type", "messageSenderUser"}, {"user_id", 100}}},
                    {"content", textContent(key.first == kChannel ? "the post" : "the message")}};
      return json{{"@type", "error"}, {"code", 404}, {"message", "Not Found"}};
    });
    // This answer is the same for whichever chat is asked. A title of "News" therefore shows that
    // the name came from `getChat`, while "Channel" shows that it came from the look-up.
    account.answer("getChat", {{"@type", "chat"}, {"id", 9}, {"title", "News"}});
    account.answer("getUser",
                   {{"@type", "user"}, {"id", 100}, {"first_name", "Ann"}, {"last_name", "Lee"}});
    // The quote test compares the preview's style with this member, so the style must reach the
    // preview through the context.
    style.font.setPixelSize(14);
  }

  // The look-up holds a pointer to the fixture, so a load started with this context must end
  // before the test does. The lambda only forwards to a member coroutine, whose frame keeps that
  // pointer itself and does not need the lambda while it waits.
  ReplyInfoContext context() {
    return {Qt::blue, style, [this](std::int64_t chatId) { return channelOf(chatId); }};
  }
  QCoro::Task<std::optional<json>> channelOf(std::int64_t chatId) {
    // Counted before the wait, so a look-up that is held back is already in the number.
    ++lookups;
    // With `hold` empty the look-up answers without suspending; once a test has filled it, the
    // look-up stays here until `complete()` is called.
    if (hold) co_await hold->wait();
    if (chatId != kChannel) co_return std::nullopt;
    co_return json{{"@type", "chat"}, {"id", kChannel}, {"title", "Channel"}};
  }
  std::unique_ptr<TelegramReplyToState> stateFor(json replyTo) {
    return std::make_unique<TelegramReplyToState>(sources, json{{"@type", "message"},
                                                                {"id", 50},
                                                                {"chat_id", kReplyChat},
                                                                {"reply_to", std::move(replyTo)}});
  }
  // Fits tests that expect a value: a load that leaves none throws, which fails the test with a
  // message before an empty optional is read. The result is a copy, since the state is destroyed
  // on return.
  MessageReplyToInfo load(json replyTo) {
    auto state = stateFor(std::move(replyTo));
    await(state->loadReplyInfo(context()));
    if (!state->value()) throw std::runtime_error("nothing loaded");
    return *state->value();
  }

  core::ui::ChatTextStyle style;
  // Empty unless a test fills it, which must happen before the load starts.
  std::optional<core::Completer<>> hold;
  int lookups = 0;
};

// A jump needs either the message's own chat or an origin of type `messageOriginChat`. Channel,
// user, hidden and missing origins leave it empty, even where a preview could be fetched.
TEST_F(TelegramReplyToStateTest, OnlyTheSameChatAndAChatOriginJump) {
  const json fromChat = {{"@type", "messageOriginChat"}, {"sender_chat_id", 9}, {"author_signature", ""}};
  // Message 77 differs from the 4 in the reply itself, so the preview "the post" proves that the
  // ids were taken from the origin.
  const json fromChannel = {{"@type", "messageOriginChannel"}, {"chat_id", kChannel}, {"message_id", 77}};
  const json fromUser = {{"@type", "messageOriginUser"}, {"sender_user_id", 100}};
  const json hidden = {{"@type", "messageOriginHiddenUser"}, {"sender_name", "Ghost"}};
  struct Case {
    const char* name;
    json replyTo;
    std::optional<MessageJumpInfo> jump;
    QString previewText;
  };
  // `toMessage` names message 4 throughout, so both kinds of jump carry 4. In the third row the
  // chat is 5 + 1000 = 1005, for which no message is scripted, and no content came along: the
  // preview falls back to "Something" while the jump stays.
  const std::vector<Case> cases = {
      {"same chat", toMessage(kReplyChat), MessageJumpInSameChat{4}, "the message"},
      {"chat origin", toMessage(9, fromChat, textContent("carried")), MessageJumpInOtherChat{4},
       "carried"},
      {"chat origin, message gone", toMessage(kReplyChat + 1000, fromChat),
       MessageJumpInOtherChat{4}, "Something"},
      {"channel origin", toMessage(9, fromChannel), std::nullopt, "the post"},
      {"user origin", toMessage(9, fromUser), std::nullopt, "Something"},
      {"hidden user", toMessage(9, hidden), std::nullopt, "Something"},
      {"no origin", toMessage(9), std::nullopt, "Something"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto info = load(c.replyTo);
    EXPECT_EQ(info.jump, c.jump);
    EXPECT_EQ(info.preview.text(), c.previewText);
    EXPECT_FALSE(info.thumbnail);
  }
}

// A reply in the same chat gets a participant with an id, read from the fetched message; the
// replies with an origin get a plain name.
TEST_F(TelegramReplyToStateTest, SendersAreNamedByTheirOrigin) {
  // `std::get` throws when the sender is of another kind, so this checks the kind along with the
  // name.
  const auto nameOf = [](const MessageReplyToInfo& info) {
    return std::get<core::MessageNameSender>(*info.sender).name;
  };
  const auto sameChat = load(toMessage(kReplyChat));
  const auto& person = std::get<core::MessageParticipantSender>(*sameChat.sender);
  EXPECT_EQ(person.messengerParticipantId, core::TelegramObjectId(100));
  EXPECT_EQ(person.dialogId, core::TelegramObjectId(kReplyChat));

  // A filled signature wins over the chat's title, which would be "News".
  EXPECT_EQ(nameOf(load(toMessage(9, {{"@type", "messageOriginChat"}, {"sender_chat_id", 9},
                                      {"author_signature", "Editor"}}))),
            "Editor");
  // The same origin with an empty signature falls back to the title from `getChat`.
  EXPECT_EQ(nameOf(load(toMessage(9, {{"@type", "messageOriginChat"}, {"sender_chat_id", 9},
                                      {"author_signature", ""}}))),
            "News");
  EXPECT_EQ(nameOf(load(toMessage(9, {{"@type", "messageOriginUser"}, {"sender_user_id", 100}}))),
            "Ann Lee");
  // Without an origin the sender is still set, but to the undefined kind, so readers must handle
  // that alternative too.
  const auto unnamed = load(toMessage(9));
  EXPECT_TRUE(std::holds_alternative<core::UndefinedMessageSender>(*unnamed.sender));
}

// The name comes from the context's look-up, as `getChat` would have given "News", and the text
// from message 77 of the channel.
TEST_F(TelegramReplyToStateTest, AForwardedChannelPostIsNamedAndPreviewed) {
  const auto info = load(toMessage(
      9, {{"@type", "messageOriginChannel"}, {"chat_id", kChannel}, {"message_id", 77}}));
  EXPECT_EQ(std::get<core::MessageNameSender>(*info.sender).name, "Channel");
  EXPECT_EQ(info.preview.text(), "the post");
}

TEST_F(TelegramReplyToStateTest, AHiddenUserIsNamedAndAQuoteStandsInForMissingContent) {
  const json hidden = {{"@type", "messageOriginHiddenUser"}, {"sender_name", "Ghost"}};
  const auto plain = load(toMessage(9, hidden));
  EXPECT_EQ(std::get<core::MessageNameSender>(*plain.sender).name, "Ghost");
  EXPECT_EQ(plain.preview.text(), "Something");
  // The content is null here as well, so the quote is the one source of text and takes the place
  // of "Something".
  const auto quoted = load(toMessage(9, hidden, nullptr, quote("the quoted words")));
  EXPECT_EQ(quoted.preview.text(), "the quoted words");
  EXPECT_EQ(quoted.preview.children.front().style, style);
}

// 65.2 seconds are shown as 1:05, one minute and five seconds, without the fraction. The thumbnail
// needs a real picture on disk, because the loaded image is checked for not being null.
TEST_F(TelegramReplyToStateTest, AVideoStoryReadsItsDurationWithItsThumbnail) {
  testing::TempDir folder;
  QImage picture(8, 8, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(folder.file("thumb.png")));
  // File id 11 is the one the story's thumbnail names below; without this entry the download would
  // be refused.
  files.paths[11] = folder.file("thumb.png");
  account.answer("getStory",
                 {{"@type", "story"},
                  {"id", 3},
                  {"poster_chat_id", kReplyChat},
                  {"poster_id", {{"@type", "messageSenderUser"}, {"user_id", 100}}},
                  {"content",
                   {{"@type", "storyContentVideo"},
                    {"video",
                     {{"@type", "storyVideo"},
                      {"duration", 65.2},
                      {"thumbnail", {{"@type", "thumbnail"}, {"file", {{"id", 11}}}}}}}}}});
  const auto info = load(
      {{"@type", "messageReplyToStory"}, {"story_poster_chat_id", kReplyChat}, {"story_id", 3}});
  EXPECT_EQ(info.preview.text(), "Story (1:05)");
  ASSERT_TRUE(info.thumbnail);
  EXPECT_FALSE(info.thumbnail->isNull());
  // A reply to a story offers no jump, even though the story's chat is the message's own.
  EXPECT_FALSE(info.jump);
  EXPECT_EQ(std::get<core::MessageParticipantSender>(*info.sender).messengerParticipantId,
            core::TelegramObjectId(100));
  // The picture is served through `files`, so the last request the account saw is still the one
  // for the story.
  EXPECT_EQ(account.sent().back()["story_id"], 3);
}

// A refused download costs only the thumbnail: the load still ends with a value and its text. A
// photo has no duration, so its text is "Story" without a time.
TEST_F(TelegramReplyToStateTest, AStoryWhosePictureCannotBeDownloadedIsQuotedWithoutIt) {
  // No file is known, so every download is refused.
  const json video = {{"@type", "storyContentVideo"},
                      {"video",
                       {{"@type", "storyVideo"},
                        {"duration", 65.0},
                        {"thumbnail", {{"@type", "thumbnail"}, {"file", {{"id", 11}}}}}}}};
  const json photo = {{"@type", "storyContentPhoto"},
                      {"photo",
                       {{"@type", "photo"},
                        {"sizes",
                         {{{"@type", "photoSize"},
                           {"type", "s"},
                           {"photo", {{"id", 12}}},
                           {"width", 90},
                           {"height", 90}}}}}}};
  const std::pair<json, QString> cases[] = {{video, "Story (1:05)"}, {photo, "Story"}};
  for (const auto& [content, text] : cases) {
    account.answer(
        "getStory",
        {{"@type", "story"}, {"id", 3}, {"poster_chat_id", kReplyChat}, {"content", content}});
    // Each round needs a state of its own, since one that has loaded does not load again.
    auto state = stateFor(
        {{"@type", "messageReplyToStory"}, {"story_poster_chat_id", kReplyChat}, {"story_id", 3}});
    await(state->loadReplyInfo(context()));
    ASSERT_TRUE(state->value()) << text.toStdString();
    EXPECT_EQ(state->value()->preview.text(), text);
    EXPECT_FALSE(state->value()->thumbnail) << text.toStdString();
  }
}

// A failed load leaves no value and ends the loading flag, and this is what lets the next call ask
// again.
TEST_F(TelegramReplyToStateTest, AStoryThatFailsIsTriedAgain) {
  account.answer("getStory", {{"@type", "error"}, {"code", 404}, {"message", "Story not found"}});
  auto state = stateFor(
      {{"@type", "messageReplyToStory"}, {"story_poster_chat_id", kReplyChat}, {"story_id", 3}});
  await(state->loadReplyInfo(context()));
  EXPECT_FALSE(state->value());
  EXPECT_FALSE(state->isLoading());
  account.answer("getStory", {{"@type", "story"},
                              {"id", 3},
                              {"poster_chat_id", kReplyChat},
                              {"content", {{"@type", "storyContentUnsupported"}}}});
  await(state->loadReplyInfo(context()));
  ASSERT_TRUE(state->value());
  EXPECT_EQ(state->value()->preview.text(), "Story");
  // This story has no `poster_id`, so the sender falls back to the chat that posted it,
  // `poster_chat_id` 5.
  EXPECT_EQ(std::get<core::MessageChatSender>(*state->value()->sender).chatId,
            core::TelegramObjectId(kReplyChat));
}

// The first call runs up to the held look-up and waits there. The second finds a load under way
// and returns without starting another, so both draws share one look-up and one change notice.
TEST_F(TelegramReplyToStateTest, TwoDrawsStartOneLoad) {
  hold.emplace();
  auto state = stateFor(toMessage(
      9, {{"@type", "messageOriginChannel"}, {"chat_id", kChannel}, {"message_id", 77}}));
  int changes = 0;
  auto sub = state->addListener([&] { ++changes; });
  auto first = state->loadReplyInfo(context());
  auto second = state->loadReplyInfo(context());
  // Awaited before the release on purpose: if the second call waited for the first, this would not
  // finish while the look-up is held.
  await(std::move(second));
  EXPECT_TRUE(state->isLoading());
  hold->complete();
  await(std::move(first));
  EXPECT_EQ(lookups, 1);
  // Listeners hear of the finished load once, not once for each call.
  EXPECT_EQ(changes, 1);
  await(state->loadReplyInfo(context()));  // loaded: never again
  EXPECT_EQ(lookups, 1);
}

// A message without `reply_to` yields a null pointer, so callers must check before use.
TEST_F(TelegramReplyToStateTest, OnlyAReplyingMessageCarriesAReplyState) {
  TelegramMessageState plain(sources, kReplyChat,
                             {{"@type", "message"}, {"id", 1}, {"chat_id", kReplyChat}});
  EXPECT_EQ(plain.replyToState(), nullptr);
  TelegramMessageState replying(sources, kReplyChat,
                                {{"@type", "message"},
                                 {"id", 2},
                                 {"chat_id", kReplyChat},
                                 {"reply_to", toMessage(kReplyChat)}});
  ASSERT_NE(replying.replyToState(), nullptr);
  // The id is that of the replying message, 2, and not that of the message replied to, 4.
  EXPECT_EQ(replying.replyToState()->messageId(), 2);
}

}  // namespace
}  // namespace lumra::telegram
