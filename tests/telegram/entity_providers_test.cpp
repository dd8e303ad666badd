/*
 * Checks the providers that turn an account's TDLib updates into typed events and its requests
 * into awaited results. An in-memory account stands in for TDLib: a test attaches a provider to
 * its toolbox, then delivers updates or sets answers by request name, and finally looks at what
 * listeners received or what was sent. Events may arrive only once the event loop runs, so the
 * listener tests wait for them before they compare.
 */
#include "telegram/engine/providers/entity_providers.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "testing/in_memory_account/in_memory_account.h"
#include "support/test_support.h"
#include "telegram/engine/providers/full_info_providers.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
using testing::await;
using testing::InMemoryAccount;
using testing::waitUntil;

TEST(EntityProvidersTest, EachPassesOnTheEntityOfItsOwnUpdateOnly) {
  // Holds a factory instead of a provider, so that each case attaches a fresh one to a fresh
  // account and nothing carries over between cases.
  struct Case {
    std::function<std::unique_ptr<TdlibEntityUpdatesProvider>()> make;
    const char* update;
    const char* field;
  };
  const Case cases[] = {
      {[] { return std::make_unique<UsersProvider>(); }, "updateUser", "user"},
      {[] { return std::make_unique<BasicGroupsProvider>(); }, "updateBasicGroup", "basic_group"},
      {[] { return std::make_unique<SupergroupsProvider>(); }, "updateSupergroup", "supergroup"},
      {[] { return std::make_unique<SecretChatsProvider>(); }, "updateSecretChat", "secret_chat"},
      {[] { return std::make_unique<StickersProvider>(); }, "updateStickerSet", "sticker_set"},
  };
  // Every provider gets all five updates, so each case checks both that its own one passes and
  // that the other four are dropped. The sticker set's id is a string, unlike the other ids, and
  // must come through unchanged.
  const json all[] = {
      {{"@type", "updateUser"}, {"user", {{"@type", "user"}, {"id", 1}}}},
      {{"@type", "updateBasicGroup"}, {"basic_group", {{"@type", "basicGroup"}, {"id", 2}}}},
      {{"@type", "updateSupergroup"}, {"supergroup", {{"@type", "supergroup"}, {"id", 3}}}},
      {{"@type", "updateSecretChat"}, {"secret_chat", {{"@type", "secretChat"}, {"id", 4}}}},
      {{"@type", "updateStickerSet"}, {"sticker_set", {{"@type", "stickerSet"}, {"id", "5"}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.update);
    InMemoryAccount account;
    auto provider = c.make();
    await(provider->attach(account.toolbox()));
    std::vector<json> seen;
    auto sub = provider->listen([&](const TdObject& item) { seen.push_back(*item); });
    for (const auto& update : all) account.deliver(update);
    waitUntil([&] { return !seen.empty(); });
    // The wait ends at the first item; pumping a little longer gives a wrongly passed second one
    // the chance to show up.
    testing::pumpEvents(10ms);
    // Each case's update type occurs in the list, so the search cannot end without a match and the
    // dereference is valid.
    const json expected = *std::find_if(std::begin(all), std::end(all),
                                        [&](const json& u) { return u["@type"] == c.update; });
    EXPECT_EQ(seen, std::vector<json>{expected[c.field]});
  }
}

TEST(EntityProvidersTest, FullInfoAndStoryChangesBecomeBareMarkers) {
  InMemoryAccount account;
  UsersFullInfoProvider fullInfos;
  StoriesProvider stories;
  await(fullInfos.attach(account.toolbox()));
  await(stories.attach(account.toolbox()));
  // The listeners only count, because these events stand for a change and the test expects nothing
  // of their content.
  int infoMarkers = 0, storyMarkers = 0;
  auto a = fullInfos.listen([&](const UserFullInfoUpdate&) { ++infoMarkers; });
  auto b = stories.listen([&](const StoryUpdate&) { ++storyMarkers; });
  account.deliver({{"@type", "updateUserFullInfo"}, {"user_id", 1}});
  account.deliver({{"@type", "updateUserFullInfo"}, {"user_id", 2}});
  // A supergroup's full info must not reach the users' provider: the count has to stay at 2
  // although three full-info updates are delivered.
  account.deliver({{"@type", "updateSupergroupFullInfo"}, {"supergroup_id", 3}});
  account.deliver({{"@type", "updateStory"}, {"story", {{"id", 4}}}});
  // A deletion counts as a change like any other, so the story and its removal give two markers.
  account.deliver({{"@type", "updateStoryDeleted"}, {"story_id", 4}});
  waitUntil([&] { return infoMarkers == 2 && storyMarkers == 2; });
  // Leaves time for a surplus marker, which would turn one of the counts into 3.
  testing::pumpEvents(10ms);
  EXPECT_EQ(infoMarkers, 2);
  EXPECT_EQ(storyMarkers, 2);
}

TEST(EntityProvidersTest, CustomEmojiIsTheFirstStickerOrNothing) {
  InMemoryAccount account;
  StickersProvider stickers;
  await(stickers.attach(account.toolbox()));
  // An empty sticker list is a valid answer and must give an empty result, not a read past its
  // end.
  account.answer("getCustomEmojiStickers", {{"@type", "stickers"}, {"stickers", json::array()}});
  EXPECT_FALSE(await(stickers.getCustomEmoji(5000000000000000001)));
  account.answer("getCustomEmojiStickers",
                 {{"@type", "stickers"}, {"stickers", {{{"@type", "sticker"}, {"id", "9"}}}}});
  EXPECT_EQ((*await(stickers.getCustomEmoji(5000000000000000001)))["id"], "9");
  // TDLib's JSON carries 64-bit integers as strings. This id is above 2^53, so a reader that
  // stores numbers as doubles would lose its last digits.
  EXPECT_EQ(account.sent()[0]["custom_emoji_ids"], json::array({"5000000000000000001"}));
}

TEST(EntityProvidersTest, FindingAUserYieldsItsIdOrNothingButNeverFails) {
  struct Case {
    const char* name;
    // Empty means that no answer is set for the request, which is a different case from an error
    // answer.
    std::optional<json> chat;
    std::optional<std::int64_t> userId;
  };
  // Private and secret chats both name a user. The secret chat also has an id of its own, so the
  // result must be 9 and not 3. A group, an error and a missing answer all end as an empty result
  // instead of an exception.
  const Case cases[] = {
      {"private chat",
       json{{"@type", "chat"}, {"type", {{"@type", "chatTypePrivate"}, {"user_id", 8}}}}, 8},
      {"secret chat",
       json{{"@type", "chat"},
            {"type", {{"@type", "chatTypeSecret"}, {"secret_chat_id", 3}, {"user_id", 9}}}},
       9},
      {"public group",
       json{{"@type", "chat"}, {"type", {{"@type", "chatTypeSupergroup"}, {"supergroup_id", 4}}}},
       std::nullopt},
      {"unknown name",
       json{{"@type", "error"}, {"code", 400}, {"message", "USERNAME_NOT_OCCUPIED"}}, std::nullopt},
      {"no answer", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InMemoryAccount account;
    UsersProvider users;
    await(users.attach(account.toolbox()));
    if (c.chat) account.answer("searchPublicChat", *c.chat);
    EXPECT_EQ(await(users.findUserIdByUsername("someone")), c.userId);
  }

  InMemoryAccount account;
  UsersProvider users;
  await(users.attach(account.toolbox()));
  // No answer is set yet, so this covers the failing phone lookup; the same call succeeds once the
  // answer is in place.
  EXPECT_FALSE(await(users.findUserIdByPhoneNumber("15550100")));
  account.answer("searchUserByPhoneNumber", {{"@type", "user"}, {"id", 12}});
  EXPECT_EQ(await(users.findUserIdByPhoneNumber("15550100")), 12);
  // The failed lookup was sent too, so the last request is the one to compare.
  EXPECT_EQ(account.sent().back(), (json{{"@type", "searchUserByPhoneNumber"},
                                         {"phone_number", "15550100"},
                                         {"only_local", false}}));
}

TEST(EntityProvidersTest, LookUpsSendTheirRequests) {
  InMemoryAccount account;
  UsersProvider users;
  SupergroupsProvider supergroups;
  StoriesProvider stories;
  BasicGroupsFullInfoProvider basicInfos;
  // The four providers differ in type, so they are attached through pointers to their common base.
  for (TdlibDataProvider* p :
       std::initializer_list<TdlibDataProvider*>{&users, &supergroups, &stories, &basicInfos})
    await(p->attach(account.toolbox()));
  // The answers only let the awaited calls complete; their contents are not checked.
  account.answer("registerDevice", {{"@type", "pushReceiverId"}, {"id", "1"}});
  account.answer("getSupergroupMembers", {{"@type", "chatMembers"}, {"total_count", 0}});
  account.answer("getStory", {{"@type", "story"}, {"id", 3}});
  account.answer("getBasicGroupFullInfo", {{"@type", "basicGroupFullInfo"}});
  const json token = {{"@type", "deviceTokenFirebaseCloudMessaging"}, {"token", "t"}};
  await(users.registerDevice(token));
  await(supergroups.getSupergroupMembers(4, 20, 50));
  // The story's id comes first and the chat's second, the reverse of the field order in the
  // expected request. Swapping them would still compile, and this comparison would catch it.
  await(stories.getStory(3, -100));
  await(basicInfos.getBasicGroupFullInfo(6));
  const std::vector<json> expected = {
      {{"@type", "registerDevice"}, {"device_token", token}, {"other_user_ids", json::array()}},
      {{"@type", "getSupergroupMembers"},
       {"supergroup_id", 4},
       {"filter", nullptr},
       {"offset", 20},
       {"limit", 50}},
      {{"@type", "getStory"},
       {"story_poster_chat_id", -100},
       {"story_id", 3},
       {"only_local", false}},
      {{"@type", "getBasicGroupFullInfo"}, {"basic_group_id", 6}},
  };
  // Compares the whole list in order, so attaching the providers must not have sent anything
  // itself, and fields such as the null filter and the empty other_user_ids must be present.
  EXPECT_EQ(account.sent(), expected);
}

}  // namespace
}  // namespace lumra::telegram
