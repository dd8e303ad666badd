/*
 * Checks the limits an album must meet when it is constructed, and that a Telegram chat id
 * survives the trip to its text form and back.
 */
#include "telegram/module/tg_message_dto.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/ids/telegram_object_id.h"
#include "core/ids/unified_object_id_mapper.h"
#include "telegram/module/tg_chat_module.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;

json ofType(const char* type) {
  return {{"@type", type}};
}

TEST(TgMessageAlbumDTOTest, ContentsAreCheckedInOrder) {
  const core::TelegramObjectId chat(5);
  struct Case {
    std::vector<json> contents;
    const char* error;  // none for a valid album
  };
  // Text is not a valid album content either, so this album breaks two rules. The error must be
  // the one about size, which shows that the count is checked before the types. The single text
  // below does the same for the minimum.
  const std::vector<json> eleven(11, ofType("inputMessageText"));
  const Case cases[] = {
      {eleven, "Maximum number of messages in album is 10"},
      {{ofType("inputMessageText")}, "Minimum number of messages in album is 2"},
      {{ofType("inputMessagePhoto"), ofType("inputMessageText")}, "Invalid content type in album"},
      {{ofType("inputMessagePhoto"), ofType("inputMessageVideo"), ofType("inputMessageAudio"),
        ofType("inputMessageDocument")},
       nullptr},
  };
  for (const auto& c : cases) {
    if (!c.error) {
      EXPECT_EQ(TgMessageAlbumDTO(c.contents, chat).contents.size(), c.contents.size());
      continue;
    }
    try {
      TgMessageAlbumDTO album(c.contents, chat);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.error;
    } catch (const std::invalid_argument& error) {
      EXPECT_STREQ(error.what(), c.error);
    }
  }
}

TEST(TelegramObjectIdTest, NegativeChatIdsRoundTripThroughTheRegisteredKind) {
  // The mapper can only read ids of a kind it knows, so this has to come before fromValue.
  core::UnifiedObjectIdMapper::registerKind<core::TelegramObjectId>();
  const core::TelegramObjectId chat(-1001234);
  // The first hyphen ends the prefix and the second is the minus sign. A parser that split at the
  // last hyphen would lose the sign.
  EXPECT_EQ(chat.value(), "tg--1001234");
  EXPECT_EQ(core::UnifiedObjectIdMapper::fromValue("tg--1001234")
                .as<core::TelegramObjectId>()
                .nativeValue(),
            -1001234);
}

}  // namespace
}  // namespace lumra::telegram
