/*
 * Applies TDLib updates to a message state and checks the value and the listener calls that
 * follow. The updates go straight to apply(), with no chat list in between, so a case covers just
 * the step from one update to one value. A second test covers the time after dispose(), when the
 * value can still be read but stays as it was.
 */
#include <gtest/gtest.h>

#include "account_fixture.h"
#include "telegram/module/messages/telegram_message_state.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;

class TelegramMessageStateTest : public testing::AccountFixture {};

// Each update of the message replaces the value with the message as changed, and notifies
// even when nothing changed. Its chat's list hands it the updates.
TEST_F(TelegramMessageStateTest, FollowsItsOwnUpdates) {
  const json text = {{"@type", "messageText"}};
  const json voice = {{"@type", "messageVoiceNote"}, {"is_listened", false}};
  const json video = {{"@type", "messageVideoNote"}, {"is_viewed", false}};
  const json info = {{"@type", "messageInteractionInfo"}, {"view_count", 3}};
  const json markup = {{"@type", "replyMarkupRemoveKeyboard"}};
  // The fields go in last, on top of chat 5 and message 1, the ids of the message the state is
  // built for.
  const auto update = [](const char* type, json fields = json::object()) {
    json u = {{"@type", type}, {"chat_id", 5}, {"message_id", 1}};
    u.update(fields);
    return u;
  };
  struct Case {
    const char* name;
    json content;
    json update;
    json changed;  // the fields expected after it
  };
  const std::vector<Case> cases = {
      {"content", text, update("updateMessageContent", {{"new_content", voice}}),
       {{"content", voice}}},
      {"voice note opened", voice, update("updateMessageContentOpened"),
       {{"content", {{"@type", "messageVoiceNote"}, {"is_listened", true}}}}},
      {"video note opened", video, update("updateMessageContentOpened"),
       {{"content", {{"@type", "messageVideoNote"}, {"is_viewed", true}}}}},
      {"text opened", text, update("updateMessageContentOpened"), {{"content", text}}},
      {"edited", text, update("updateMessageEdited", {{"edit_date", 9}, {"reply_markup", markup}}),
       {{"edit_date", 9}, {"reply_markup", markup}}},
      {"interaction info", text,
       update("updateMessageInteractionInfo", {{"interaction_info", info}}),
       {{"interaction_info", info}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const json message = {{"@type", "message"}, {"id", 1}, {"chat_id", 5}, {"content", c.content}};
    TelegramMessageState state(sources, 5, message);
    int changes = 0;
    auto sub = state.addListener([&] { ++changes; });
    state.apply(c.update);
    // update() merges top-level keys, so a changed content replaces the whole old content while id
    // and chat_id stay. For the opened text the expected value equals the message itself, yet the
    // listener must still have been called once.
    json expected = message;
    expected.update(c.changed);
    EXPECT_EQ(state.value(), expected);
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(TelegramMessageStateTest, ADisposedStateTakesNoUpdate) {
  TelegramMessageState state(sources, 5, {{"@type", "message"}, {"id", 1}, {"chat_id", 5}});
  state.dispose();
  state.apply(
      {{"@type", "updateMessageEdited"}, {"chat_id", 5}, {"message_id", 1}, {"edit_date", 9}});
  EXPECT_FALSE(state.value().contains("edit_date"));
}

}  // namespace
}  // namespace lumra::telegram
