/*
 * Runs the compose repository over a real SQLite database and checks what a dialog entity built on
 * one of its chats shows. A repository call updates the stored rows and the in-memory value of the
 * chat; the entity combines that value with the people notifier to derive title, type and draft.
 * Some tests replace the repository over the same database to imitate a restart, after which
 * updateComposeChats has to run before the stored chats are back in memory.
 */
#include <gtest/gtest.h>

#include "core/ids/unified_object_id_mapper.h"
#include "feature_fixture.h"
#include "features/compose/compose_object_id.h"
#include "features/compose/compose_repository.h"
#include "features/compose/compose_sqlite_ds.h"
#include "features/compose/compose_unified_dialog_entity.h"
#include "testing/fake_chat_module/fake_object_id.h"

namespace lumra::features {
namespace {

using core::MessengerId;
using core::ParticipantEntity;
using testing::await;
using testing::fakeId;

class ComposeTest : public ::testing::Test {
 protected:
  ComposeTest() {
    core::UnifiedObjectIdMapper::registerKind<ComposeObjectId>();
    core::UnifiedObjectIdMapper::registerKind<testing::FakeObjectId<MessengerId::whatsapp>>();
    core::UnifiedObjectIdMapper::registerKind<testing::FakeObjectId<MessengerId::telegram>>();
    for (const auto& person : {anna, ben, chris}) people.addById(person.id, person);
  }
  // The destructor body runs before the members are destroyed, so the entities are disposed while
  // the people notifier they were built with still exists.
  ~ComposeTest() override {
    for (auto& entity : entities) entity->dispose();
  }

  // Indexing composeChats() with an id that has no chat yields a holder without a value, so an
  // entity can be built before its chat exists. The returned reference survives later calls: the
  // vector may move its shared pointers, but the entities stay where they are on the heap.
  ComposeUnifiedDialogEntity& entityFor(qint64 id) {
    entities.push_back(
        std::make_shared<ComposeUnifiedDialogEntity>(repository->composeChats()[id], id, people));
    return *entities.back();
  }

  // Takes the person's first messenger id, so the person must have at least one. For Ben that is
  // the Telegram id.
  static SelectedParticipantEntity entry(const ParticipantEntity& person) {
    return {QString::number(person.id), person.messengerParticipantIds.front()};
  }

  static QString title(const core::UnifiedDialogEntity& dialog) {
    return dialog.primaryInfo()->title().value_or("");
  }

  testing::AppDatabaseFixture database;
  std::unique_ptr<ComposeRepository> repository =
      std::make_unique<ComposeRepository>(std::make_unique<ComposeSqliteDs>(database.db()));
  ComposeUnifiedDialogEntity::ParticipantsNotifier people;
  std::vector<std::shared_ptr<ComposeUnifiedDialogEntity>> entities;
  const ParticipantEntity anna{.id = 1,
                               .messengerParticipantIds = {fakeId(MessengerId::whatsapp, "anna")},
                               .displayName = "Anna"};
  // The order of the two ids matters: entry(ben) picks Telegram, while a preset chat led by Anna
  // has to pick the WhatsApp id from second place.
  const ParticipantEntity ben{.id = 2,
                              .messengerParticipantIds = {fakeId(MessengerId::telegram, "ben"),
                                                          fakeId(MessengerId::whatsapp, "ben")},
                              .displayName = "Ben"};
  const ParticipantEntity chris{.id = 3,
                                .messengerParticipantIds = {fakeId(MessengerId::whatsapp, "chris")},
                                .displayName = "Chris"};
};

// The title lists at most two recipients, known people before plain addresses, and ends in ",..."
// when there are more. The type ignores addresses: three of them without a known person still give
// a user dialog, while three known people give a group.
TEST_F(ComposeTest, TheTitleNamesTheRecipientsAndTheTypeCountsTheKnownOnes) {
  struct Case {
    std::vector<SelectedParticipantEntity> participants;
    QStringList addresses;
    QString title;
    core::DialogType type;
  };
  const std::vector<Case> cases = {
      {{entry(anna)},
       {"+4915112345678"},
       "New Message to Anna, +4915112345678",
       core::DialogType::user},
      {{entry(anna), entry(ben), entry(chris)},
       {},
       "New Message to Anna, Ben,...",
       core::DialogType::group},
      {{},
       {"a@b.de", "+4915112345678", "c@d.de"},
       "New Message to a@b.de, +4915112345678,...",
       core::DialogType::user},
      {{}, {}, "New Message", core::DialogType::user},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    const ComposeEntity chat = await(repository->createNewComposeChat());
    // The entity is built before the update, so the new title can reach it only through the value
    // it shares with the repository.
    auto& dialog = entityFor(chat.id);
    EXPECT_EQ(title(dialog), "New Message");
    EXPECT_EQ(dialog.id().value(), "compose-" + QString::number(chat.id));

    await(repository->updateComposeChat(chat.id, {c.participants, c.addresses, "hi"}));

    EXPECT_EQ(title(dialog), c.title);
    EXPECT_EQ(dialog.dialogType(), c.type);
    EXPECT_EQ(dialog.primaryInfo()->isGroup(), c.type == core::DialogType::group);
    EXPECT_EQ(dialog.draft()->text, "hi");
    EXPECT_EQ(dialog.draft()->date, std::nullopt);
  }
}

// The home screen builds the entities anew after a restart and whenever a compose chat comes or
// goes: a stored chat's value then never changes again.
TEST_F(ComposeTest, AStoredChatIsTitledAsSoonAsItsEntityIsBuilt) {
  // An id without a chat reads "New chat", unlike an existing chat without recipients, which reads
  // "New Message".
  EXPECT_EQ(title(entityFor(99)), "New chat") << "no value yet";

  const ComposeEntity chat = await(repository->createNewComposeChat(std::vector{anna}));
  await(repository->updateComposeChat(chat.id, {{entry(anna)}, {"+4915112345678"}, ""}));
  // Creating a second chat must leave the first one's value alone. The entity built next gets no
  // later change to react to, so it has to compute its title while it is being built.
  await(repository->createNewComposeChat());
  EXPECT_EQ(title(entityFor(chat.id)), "New Message to Anna, +4915112345678");

  repository =
      std::make_unique<ComposeRepository>(std::make_unique<ComposeSqliteDs>(database.db()));
  await(repository->updateComposeChats());
  auto& restarted = entityFor(chat.id);
  EXPECT_EQ(title(restarted), "New Message to Anna, +4915112345678");
  // The stored participant id "1" comes back as the number 1, and the phone number is not among
  // the participant ids.
  EXPECT_EQ(restarted.participantIds(), std::vector<qint64>{anna.id});
}

TEST_F(ComposeTest, RenamingAPersonRetitlesTheChatAtOnceAndDeletingEndsItsDraft) {
  const ComposeEntity chat = await(repository->createNewComposeChat());
  auto& dialog = entityFor(chat.id);
  await(repository->updateComposeChat(chat.id, {{entry(anna), entry(ben)}, {}, ""}));
  EXPECT_EQ(title(dialog), "New Message to Anna, Ben");

  // Adding under an id already in use replaces the person. No repository call follows, so the new
  // title must come from the entity listening to the notifier.
  people.addById(anna.id, anna.copyWith("Anna Berg"));
  EXPECT_EQ(title(dialog), "New Message to Anna Berg, Ben");

  await(repository->deleteComposeChat(chat.id));
  EXPECT_EQ(dialog.draftText(), std::nullopt);
  EXPECT_EQ(dialog.draft(), std::nullopt);
  // The list is present but empty, which differs from the nullopt of a repository that has not
  // loaded yet.
  EXPECT_EQ(*repository->composeChatIds().data(), std::vector<qint64>{});
  EXPECT_TRUE(database.column("SELECT id FROM compose_chats").empty());
}

// Anna comes first with a WhatsApp id, so Ben is stored with his WhatsApp id although his Telegram
// id is listed first. Person 4 has no messenger ids and is left out. In memory the newest chat
// leads, giving second then first; a reload gives first then second.
TEST_F(ComposeTest, PresetsKeepTheIdsOfTheFirstPersonsMessengerAndNewChatsComeFirstUntilReload) {
  const ComposeEntity first = await(repository->createNewComposeChat());
  const ComposeEntity second =
      await(repository->createNewComposeChat(std::vector{anna, ben, ParticipantEntity{.id = 4}}));

  EXPECT_EQ(second.participants, (std::vector<SelectedParticipantEntity>{
                                     entry(anna), {"2", fakeId(MessengerId::whatsapp, "ben")}}));
  EXPECT_EQ(*repository->composeChatIds().data(), (std::vector<qint64>{second.id, first.id}));

  repository =
      std::make_unique<ComposeRepository>(std::make_unique<ComposeSqliteDs>(database.db()));
  // Before updateComposeChats runs, the ids are nullopt, so a caller can tell "not loaded" from
  // "no chats".
  EXPECT_EQ(repository->composeChatIds().data(), std::nullopt);
  await(repository->updateComposeChats());
  EXPECT_EQ(*repository->composeChatIds().data(), (std::vector<qint64>{first.id, second.id}));
  EXPECT_EQ(repository->composeChats().value(second.id), second);
}

// The trigger accepts Ben and refuses Chris, so the update can break off after part of it has been
// written. Chat row, participants and addresses must then change together or not at all, and the
// in-memory value must not run ahead of the database.
TEST_F(ComposeTest, AFailedRecipientWriteLeavesTheStoredChatAndMemoryAsTheyWere) {
  const ComposeEntity chat = await(repository->createNewComposeChat(std::vector{anna}));
  await(repository->updateComposeChat(chat.id, {{entry(anna)}, {"+4915112345678"}, "hello"}));
  // Copied by value, so the later comparison does not depend on what the failed update does to the
  // held chat.
  const ComposeEntity before = *repository->composeChats().value(chat.id);
  database.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON compose_chat_participants "
      "WHEN NEW.participant_id = '3' BEGIN SELECT RAISE(ABORT, 'disk full'); END");

  EXPECT_ANY_THROW(
      await(repository->updateComposeChat(chat.id, {{entry(ben), entry(chris)}, {}, "changed"})));

  EXPECT_EQ(repository->composeChats().value(chat.id), before);
  EXPECT_EQ(database.column("SELECT draft_text FROM compose_chats"),
            (std::vector<std::string>{"hello"}));
  EXPECT_EQ(database.column("SELECT participant_id FROM compose_chat_participants"),
            (std::vector<std::string>{"1"}));
  EXPECT_EQ(database.column("SELECT participant_id FROM compose_chat_unknown_participants"),
            (std::vector<std::string>{"+4915112345678"}));
}

}  // namespace
}  // namespace lumra::features
