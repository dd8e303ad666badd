/*
 * Writes handles and chats into a Messages database, opens it through Trivane, and checks how the
 * repository maps addresses and chat ids to persons and back. The fixture's constructor stores two
 * one-to-one chats and a group of three before the database is opened and the repository built.
 * The tests then await the repository's coroutines and look up the ids they return in the same
 * people directory that the repository was given.
 */
#include "imessage/module/imessage_participants_repository.h"

#include <gtest/gtest.h>

#include "core/ids/unified_object_id_mapper.h"
#include "imessage/module/imessage_object_id.h"
#include "tests/features/people_fixture.h"
#include "trivane_fixture.h"

namespace lumra::imessage {
namespace {

using lumra::testing::await;

const QString kPhone = "+14155550132";
const QString kEmail = "ann@example.com";
const QString kOther = "bob@example.com";

// Handles of a Messages database as persons of the real people directory.
class IMessageParticipantsRepositoryTest : public TrivaneFixture {
 protected:
  IMessageParticipantsRepositoryTest() {
    // Registered first, before an id of this kind is built or reaches the repository.
    core::UnifiedObjectIdMapper::registerKind<IMessageObjectId>();
    for (const auto& address : {kPhone, kEmail}) {
      const auto handle = messages().addHandle({address.toStdString()});
      messages().addChat({.guid = ("iMessage;-;" + address).toStdString(),
                          .chatIdentifier = address.toStdString(),
                          .handles = {handle}});
      handles.push_back(handle);
    }
    // This address gets a handle but no chat of its own, so it is reachable through the group
    // alone. It also comes last in the group's handle order: phone, email, other.
    handles.push_back(messages().addHandle({kOther.toStdString()}));
    messages().addChat({.guid = "iMessage;+;chat7",
                        .style = 43,
                        .chatIdentifier = "chat7",
                        .handles = handles});
    await(people.people->init());
    trivane = started();
    repository = std::make_unique<IMessageParticipantsRepository>(*trivane, *people.people);
  }

  // The looked-up value is dereferenced unchecked, so pass an id that the repository has returned.
  core::ParticipantEntity person(qint64 id) { return *people.people->participants().value(id); }
  // Turns a missing chat into nullopt and a found one into its plain guid, so the tests can
  // compare strings.
  std::optional<QString> sameParticipants(const QStringList& addresses) {
    std::vector<core::UnifiedObjectId> ids;
    for (const auto& address : addresses) ids.push_back(IMessageObjectId(address));
    const auto found = await(repository->findDialogIdWithSameParticipants(ids));
    if (!found) return std::nullopt;
    return found->toNativeValueString();
  }

  lumra::testing::PeopleFixture people;
  std::vector<std::int64_t> handles;
  std::unique_ptr<Trivane> trivane;
  // Built from the directory and the database above and declared last, so it is destroyed before
  // both.
  std::unique_ptr<IMessageParticipantsRepository> repository;
};

TEST_F(IMessageParticipantsRepositoryTest, AOneToOneChatAnswersItsPartnerCreatedFromTheHandle) {
  const auto byPhone =
      await(repository->getParticipantIdForPersonalDialog(IMessageObjectId("iMessage;-;" + kPhone)));
  ASSERT_TRUE(byPhone);
  EXPECT_EQ(person(*byPhone).displayName, kPhone);
  EXPECT_EQ(person(*byPhone).phones, QStringList{kPhone});
  EXPECT_TRUE(person(*byPhone).emails.isEmpty());

  const auto byEmail =
      await(repository->getParticipantIdForPersonalDialog(IMessageObjectId("iMessage;-;" + kEmail)));
  ASSERT_TRUE(byEmail);
  EXPECT_EQ(person(*byEmail).emails, QStringList{kEmail});
  EXPECT_TRUE(person(*byEmail).phones.isEmpty());

  // Neither a group nor a chat that is not stored has a single partner to answer.
  for (const QString guid : {"iMessage;+;chat7", "iMessage;-;nobody@example.com"})
    EXPECT_FALSE(await(repository->getParticipantIdForPersonalDialog(IMessageObjectId(guid))))
        << guid.toStdString();
  // The group's members are the same persons, in the handles' order.
  EXPECT_EQ(await(repository->getParticipantIds(IMessageObjectId("iMessage;+;chat7"), 0, 2)),
            (std::vector<qint64>{*byPhone, *byEmail}));
}

TEST_F(IMessageParticipantsRepositoryTest, AKnownAddressIsAnsweredWithoutTheDatabase) {
  // Asking while the handle still exists is what fills the cache for the second call.
  const auto first = await(repository->getParticipantId(IMessageObjectId(kOther)));
  ASSERT_TRUE(first);
  // With the handle gone, only the cache can still answer.
  messages().writer().execute("DELETE FROM handle WHERE id = ?", kOther);
  EXPECT_EQ(await(repository->getParticipantId(IMessageObjectId(kOther))), first);
  EXPECT_FALSE(await(repository->getParticipantId(IMessageObjectId("nobody@example.com"))));
}

TEST_F(IMessageParticipantsRepositoryTest, ChatsAreFoundByExactlyTheirMembers) {
  // The order asked for differs from the stored one, so members compare as a set. The next two
  // cases are one member short and one too many, and neither matches.
  EXPECT_EQ(sameParticipants({kOther, kPhone, kEmail}), "iMessage;+;chat7");
  EXPECT_EQ(sameParticipants({kPhone, kEmail}), std::nullopt);
  EXPECT_EQ(sameParticipants({kPhone, kEmail, kOther, "carol@example.com"}), std::nullopt);
  // One address is its one-to-one chat, never the group.
  EXPECT_EQ(sameParticipants({kEmail}), "iMessage;-;" + kEmail);
  // The phone number is also in the group, yet its own chat is the one found.
  const auto personal =
      await(repository->findPersonalDialogForParticipant(IMessageObjectId(kPhone)));
  ASSERT_TRUE(personal);
  EXPECT_EQ(personal->toNativeValueString(), "iMessage;-;" + kPhone);
}

}  // namespace
}  // namespace lumra::imessage
