/*
 * Scripted answers to Telegram requests go in, and persons come out of a fake people store, so the
 * tests can check both what the repository stores and which requests it sends. Chats come from a
 * map in the fixture, user data from a second map with a generated default, and member lists from
 * answers set in each test. A test fills these first and then calls the repository, which is built
 * on first use and kept until the test ends, so anything it remembers carries over from one call
 * to the next. Request counts then show what was remembered and what was asked again.
 */
#include "telegram/module/participants/tg_participants_repository.h"

#include <gtest/gtest.h>

#include <map>

#include "account_fixture.h"
#include "core/errors.h"
#include "core/ids/telegram_object_id.h"
#include "core/ids/unified_object_id_mapper.h"
#include "td_test_objects.h"
#include "testing/feature_fakes/feature_fakes.h"

namespace lumra::telegram {
namespace {

using nlohmann::json;
using testing::await;
using testing::waitUntil;

// The repository is given this folder as the place of Telegram's own files. The photo test builds
// paths inside and outside it to tell a photo that may be replaced from one that must stay.
const QString kTelegramFiles = QStringLiteral("/support/tg-files");

json chatOfType(std::int64_t id, json type) {
  return {{"@type", "chat"}, {"id", id}, {"title", "Chat"}, {"type", std::move(type)}};
}

// The sender is passed as a whole object because a member can be a chat as well as a user. The
// status is the bare type name, with none of the extra fields a real status may carry.
json member(json sender, const std::string& status) {
  return {
      {"@type", "chatMember"}, {"member_id", std::move(sender)}, {"status", {{"@type", status}}}};
}

// Joins the repository to the scripted account, the fake people store and the two maps. Persons
// have ids of their own, so tests go from a Telegram id to a person id first and then read the
// person.
class TgParticipantsRepositoryTest : public testing::AccountFixture {
 protected:
  void SetUp() override {
    AccountFixture::SetUp();
    core::UnifiedObjectIdMapper::registerKind<core::TelegramObjectId>();
    // The map is read when a request arrives, so a test may add users after SetUp. An id that is
    // not in it still gets a valid user, for example 11 becomes "User11", which lets the member
    // tests work without registering anyone.
    account.answerWith("getUser", [this](const json& request) -> std::optional<json> {
      const auto id = request["user_id"].get<std::int64_t>();
      if (const auto it = users.find(id); it != users.end()) return it->second;
      return json{{"@type", "user"},
                  {"id", id},
                  {"first_name", "User" + std::to_string(id)},
                  {"last_name", ""},
                  {"phone_number", ""}};
    });
    // The bio is derived from the requested id, so user 32 gets "bio of 32" and a bio stored on
    // the wrong person would show.
    account.answerWith("getUserFullInfo", [](const json& request) -> std::optional<json> {
      return json{
          {"@type", "userFullInfo"},
          {"bio", {{"@type", "formattedText"}, {"text", "bio of " + request["user_id"].dump()}}}};
    });
  }

  // One instance serves the whole test. Building a new one for each call would lose what it
  // remembers and break the checks on request counts.
  TgParticipantsRepository& repository() {
    if (!_repository)
      _repository = std::make_unique<TgParticipantsRepository>(
          [this](std::int64_t chatId) { return lookUpChat(chatId); }, sources, people,
          kTelegramFiles);
    return *_repository;
  }
  // The count goes up before the search, so failed look-ups are included. An unknown chat throws
  // instead of giving an empty object, as a chat without a type would fail later and less clearly.
  QCoro::Task<json> lookUpChat(std::int64_t chatId) {
    ++chatLookUps;
    const auto it = chats.find(chatId);
    if (it == chats.end()) throw TdlibCoreException("Chat not found", "TdlibGetWrapper", 400);
    co_return json(it->second);
  }
  // The page size is fixed at 20, which is why the tests use offset 20 for the second page.
  std::vector<qint64> ids(std::int64_t chatId, int offset = 0) {
    return await(repository().getParticipantIds(core::TelegramObjectId(chatId), offset, 20));
  }
  int sentCount(const std::string& type) const {
    int count = 0;
    for (const auto& request : account.sent()) count += request["@type"] == type;
    return count;
  }
  // Use it only with an id the notifier already holds, because the value is dereferenced without a
  // check.
  const core::ParticipantEntity& person(qint64 id) { return *people.notifier.value(id); }
  std::vector<QString> namesOf(const std::vector<qint64>& persons) {
    std::vector<QString> names;
    for (const auto id : persons) names.push_back(person(id).displayName);
    return names;
  }

  std::map<std::int64_t, json> chats;
  std::map<std::int64_t, json> users;
  int chatLookUps = 0;
  testing::FakeParticipants people;
  // Declared after the maps and `people`, so it is destroyed before them; its look-up function
  // reads the maps.
  std::unique_ptr<TgParticipantsRepository> _repository;
};

// Of six members three remain: 12 has left, 14 is banned and -77 is a chat, not a user.
// Administrators and the creator count as present.
TEST_F(TgParticipantsRepositoryTest, BasicGroupListsItsPresentUsersOnceAndHasOnePage) {
  chats[-5] = chatOfType(-5, {{"@type", "chatTypeBasicGroup"}, {"basic_group_id", 5}});
  account.answer(
      "getBasicGroupFullInfo",
      {{"@type", "basicGroupFullInfo"},
       {"members",
        {member(userSender(11), "chatMemberStatusMember"),
         member(userSender(12), "chatMemberStatusLeft"),
         member(userSender(13), "chatMemberStatusAdministrator"),
         member(userSender(14), "chatMemberStatusBanned"),
         member(userSender(15), "chatMemberStatusCreator"),
         member({{"@type", "messageSenderChat"}, {"chat_id", -77}}, "chatMemberStatusMember")}}});
  const auto first = ids(-5);
  EXPECT_EQ(namesOf(first), (std::vector<QString>{"User11", "User13", "User15"}));
  // The same ids with still one request show that the second call neither creates persons again
  // nor asks for the group again.
  EXPECT_EQ(ids(-5), first);
  EXPECT_EQ(sentCount("getBasicGroupFullInfo"), 1);
  // One answer carries the whole member list, so offset 20 has nothing left to give.
  EXPECT_TRUE(ids(-5, 20).empty());
}

TEST_F(TgParticipantsRepositoryTest, SupergroupPagesOnlyWhenMembersCanBeRead) {
  chats[-9] = chatOfType(-9, {{"@type", "chatTypeSupergroup"}, {"supergroup_id", 9}});
  account.answer(
      "getSupergroupMembers",
      {{"@type", "chatMembers"},
       {"total_count", 2},
       {"members",
        {member({{"@type", "messageSenderChat"}, {"chat_id", -9}}, "chatMemberStatusCreator"),
         member(userSender(21), "chatMemberStatusMember"),
         member(userSender(22), "chatMemberStatusRestricted")}}});
  // The unreadable round comes first on the same repository, so the second round also shows that a
  // refusal to list members is not remembered for good.
  for (const bool readable : {false, true}) {
    account.answer("getSupergroupFullInfo",
                   {{"@type", "supergroupFullInfo"}, {"can_get_members", readable}});
    for (const int offset : {0, 20}) {
      const auto page = ids(-9, offset);
      // The scripted answer ignores the offset, so both pages name the same two users. The creator
      // is left out because its sender is a chat; a restricted member stays.
      if (readable)
        EXPECT_EQ(namesOf(page), (std::vector<QString>{"User21", "User22"})) << offset;
      else
        EXPECT_TRUE(page.empty()) << offset;
    }
  }
  const auto requests = account.sent();
  std::vector<int> offsets;
  for (const auto& request : requests)
    if (request["@type"] == "getSupergroupMembers") offsets.push_back(request["offset"].get<int>());
  // Only the readable round may ask for members. Requests from the unreadable round would make
  // this 0, 20, 0, 20.
  EXPECT_EQ(offsets, (std::vector<int>{0, 20}));
}

TEST_F(TgParticipantsRepositoryTest, PersonsTakeTheUsersNameOrUserNameOrIdAndTrimmedPhone) {
  struct Case {
    json user;
    QString name;
    QStringList phones;
  };
  // The name falls back in steps: first and last name, then the first active user name with "@",
  // then the id. A phone of blanks gives no phone at all, not an empty entry. The empty name in
  // the last case stands for the id, here 103.
  const Case cases[] = {
      {{{"first_name", "Ada"}, {"last_name", "Lind"}, {"phone_number", " 15551234 "}},
       "Ada Lind",
       {"15551234"}},
      {{{"first_name", ""},
        {"last_name", ""},
        {"phone_number", ""},
        {"usernames", {{"@type", "usernames"}, {"active_usernames", {"ada", "lind"}}}}},
       "@ada",
       {}},
      {{{"first_name", ""}, {"last_name", ""}, {"phone_number", "   "}}, "", {}},
  };
  std::int64_t userId = 100;
  for (const auto& c : cases) {
    json user = c.user;
    user["@type"] = "user";
    user["id"] = ++userId;
    users[userId] = user;
    const auto id = await(repository().getParticipantId(core::TelegramObjectId(userId)));
    ASSERT_TRUE(id);
    const QString expected = c.name.isEmpty() ? QString::number(userId) : c.name;
    EXPECT_EQ(person(*id).displayName, expected) << user.dump();
    EXPECT_EQ(person(*id).phones, c.phones) << user.dump();
    EXPECT_EQ(person(*id).bio, "bio of " + QString::number(userId));
  }
}

// Account 31 already belongs to person 1, who has a bio, so nothing is asked for it. Account 32 is
// new and is requested twice, yet the single request shows that its bio is kept after the first.
TEST_F(TgParticipantsRepositoryTest, BioIsAskedOnlyOfPersonsWithoutOne) {
  const core::TelegramObjectId known(31);
  people.accounts.emplace(known, 1);
  people.notifier.addById(
      1, {.id = 1, .messengerParticipantIds = {known}, .displayName = "Kim", .bio = "hiking"});
  EXPECT_EQ(await(repository().getParticipantId(known)), 1);
  const auto created = await(repository().getParticipantId(core::TelegramObjectId(32)));
  await(repository().getParticipantId(core::TelegramObjectId(32)));
  EXPECT_EQ(sentCount("getUserFullInfo"), 1);
  EXPECT_EQ(person(1).bio, "hiking");
  EXPECT_EQ(person(*created).bio, "bio of 32");
}

// The private chat 40 and the secret chat -41 have different ids but the same user 40, so both
// must lead to one person.
TEST_F(TgParticipantsRepositoryTest, PersonalChatsShareTheirUsersPerson) {
  chats[40] = chatOfType(40, {{"@type", "chatTypePrivate"}, {"user_id", 40}});
  chats[-41] =
      chatOfType(-41, {{"@type", "chatTypeSecret"}, {"secret_chat_id", 3}, {"user_id", 40}});
  const auto privatePerson =
      await(repository().getParticipantIdForPersonalDialog(core::TelegramObjectId(40)));
  const auto secretPerson =
      await(repository().getParticipantIdForPersonalDialog(core::TelegramObjectId(-41)));
  ASSERT_TRUE(privatePerson);
  EXPECT_EQ(secretPerson, privatePerson);
  EXPECT_EQ(ids(-41), std::vector<qint64>{*privatePerson});
  // Asking again for a chat already resolved must not look the chat up again.
  const int lookUps = chatLookUps;
  await(repository().getParticipantIdForPersonalDialog(core::TelegramObjectId(40)));
  EXPECT_EQ(chatLookUps, lookUps);

  EXPECT_EQ(await(repository().findPersonalDialogForParticipant(core::TelegramObjectId(40))),
            core::UnifiedObjectId(core::TelegramObjectId(40)));
  EXPECT_EQ(await(repository().findDialogIdWithSameParticipants({core::TelegramObjectId(40)})),
            core::UnifiedObjectId(core::TelegramObjectId(40)));
  // Two participants cannot share a personal dialog, so the answer is empty even though 40 alone
  // has one.
  EXPECT_EQ(await(repository().findDialogIdWithSameParticipants(
                {core::TelegramObjectId(40), core::TelegramObjectId(42)})),
            std::nullopt);
}

TEST_F(TgParticipantsRepositoryTest, GroupsAreNotPersonalAndFailuresCacheNothing) {
  chats[-5] = chatOfType(-5, {{"@type", "chatTypeBasicGroup"}, {"basic_group_id", 5}});
  try {
    await(repository().getParticipantIdForPersonalDialog(core::TelegramObjectId(-5)));
    FAIL() << "a group has no personal participant";
  } catch (const core::Error& error) {
    EXPECT_STREQ(error.what(), "chatTypeBasicGroup is not a personal dialog");
  }
  // The members cannot be had yet: the next request asks again.
  account.answer("getBasicGroupFullInfo", {{"@type", "error"}, {"code", 400}, {"message", "nope"}});
  EXPECT_THROW(ids(-5), TdlibCoreException);
  account.answer("getBasicGroupFullInfo",
                 {{"@type", "basicGroupFullInfo"},
                  {"members", {member(userSender(7), "chatMemberStatusMember")}}});
  // Had the failed call left an empty list behind, this would give 0 instead of 1.
  EXPECT_EQ(ids(-5).size(), 1u);
}

TEST_F(TgParticipantsRepositoryTest, TelegramPhotosAreRefreshedOthersKept) {
  files.paths[501] = kTelegramFiles + "/client-1/profile_photos/new.jpg";
  const auto userWithPhoto = [](std::int64_t id) {
    return json{{"@type", "user"},
                {"id", id},
                {"first_name", "P"},
                {"last_name", ""},
                {"phone_number", ""},
                {"profile_photo",
                 {{"@type", "profilePhoto"}, {"small", {{"@type", "file"}, {"id", 501}}}}}};
  };
  struct Case {
    std::optional<QString> photo;
    QString expected;
  };
  // No photo and an old photo under the Telegram folder both take the new file. The last path
  // contains "tdlib" but lies outside that folder, so matching on the name alone would wrongly
  // replace it.
  const Case cases[] = {
      {std::nullopt, files.paths[501]},
      {kTelegramFiles + "/client-1/profile_photos/old.jpg", files.paths[501]},
      {"/home/me/Pictures/tdlib-fan.jpg", "/home/me/Pictures/tdlib-fan.jpg"},
  };
  qint64 personId = 0;
  for (const auto& c : cases) {
    ++personId;
    // This local name hides the fixture's `account` inside the loop. Persons 1 to 3 belong to
    // accounts 61 to 63.
    const core::TelegramObjectId account(60 + personId);
    users[60 + personId] = userWithPhoto(60 + personId);
    people.accounts.emplace(account, personId);
    people.notifier.addById(personId, {.id = personId,
                                       .messengerParticipantIds = {account},
                                       .displayName = "P",
                                       .bio = "b",
                                       .photoLocalUrl = c.photo});
    EXPECT_EQ(await(repository().getParticipantId(account)), personId);
    // The new photo may arrive after the call has returned, so the test polls for it. A photo that
    // should stay gives nothing to wait for and is checked after the loop.
    if (c.expected != c.photo)
      waitUntil([&] { return person(personId).photoLocalUrl == c.expected; });
  }
  // A kept photo is never replaced: the person was never asked for again.
  EXPECT_EQ(person(3).photoLocalUrl, cases[2].expected);
  EXPECT_EQ(sentCount("getUser"), 2);
}

}  // namespace
}  // namespace lumra::telegram
