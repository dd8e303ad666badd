/*
 * Checks how group records are created on first request, renamed and shown. getGroup returns the
 * stored record of a dialog or creates one with the given default name; later changes go by the
 * record's id, while the in-memory holders go by dialog id. GroupDialogInfo listens to such a
 * holder and picks the name to show. The tests compare what is held in memory with the rows in the
 * database, also after a reopen and after failures.
 */
#include <gtest/gtest.h>

#include <future>

#include "feature_fixture.h"
#include "features/groups/group_dialog_info.h"
#include "features/groups/groups_repository.h"
#include "features/groups/groups_sqlite_ds.h"
#include "testing/fake_chat_module/fake_chat_module.h"

namespace lumra::features {
namespace {

using core::MessengerId;
using testing::await;

class GroupsTest : public ::testing::Test {
 protected:
  GroupsTest() { whatsapp.registerMappers(); }

  std::unique_ptr<GroupsRepository> newRepository() {
    return std::make_unique<GroupsRepository>(std::make_unique<GroupsSqliteDs>(database.db()));
  }
  // Reads memory without touching the database, so it shows whether a change reached the holder.
  std::optional<GroupEntity> held(const core::UnifiedObjectId& id) {
    return repository->groups().value(id);
  }

  // The order of these members matters: the repository's initializer uses the database, and the
  // team id comes from the fake module.
  testing::AppDatabaseFixture database;
  testing::FakeChatModule whatsapp{MessengerId::whatsapp};
  std::unique_ptr<GroupsRepository> repository = newRepository();
  const core::UnifiedObjectId team = whatsapp.id("team");
  const QDateTime noon = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
};

TEST_F(GroupsTest, TheShownNameIsTheCustomElseTheNativeElseTheDefaultName) {
  // The holder is taken before a record exists. The info must notice the record arriving later in
  // that same holder.
  auto& holder = repository->groups()[team];
  GroupDialogInfo info(holder);
  int changes = 0;
  auto subscription = info.addListener([&] { ++changes; });
  EXPECT_EQ(info.title(), std::nullopt);

  const GroupEntity created = await(repository->getGroup(team, "Unknown chat"));
  EXPECT_EQ(info.title(), "Unknown chat");

  await(repository->setGroupNativeName(created.id, "Climbers", noon));
  EXPECT_EQ(info.title(), "Climbers");

  await(repository->updateGroup(created.id, {"Crag crew", "/photos/team.jpg"}));
  EXPECT_EQ(info.title(), "Crag crew");
  EXPECT_EQ(info.avatar(), core::DialogAvatar{"/photos/team.jpg"});
  // One change each for the record loading, the native name and the update. The update sets name
  // and photo together and still notifies once.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(held(team)->nativeName, "Climbers");
  EXPECT_EQ(held(team)->defaultName, "Unknown chat");
}

TEST_F(GroupsTest, UntilItsRecordLoadsAGroupShowsTheMessengersTitle) {
  GroupDialogInfo info(repository->groups()[team], "Climbing club");
  EXPECT_EQ(info.title(), "Climbing club");
  const GroupEntity created = await(repository->getGroup(team, "Team"));
  // Once the record is there its names win, even the default one: "Climbing club" gives way to
  // "Team" though no custom or native name is set.
  EXPECT_EQ(info.title(), "Team");
  await(repository->updateGroup(created.id, {"Crag crew", std::nullopt}));
  EXPECT_EQ(info.title(), "Crag crew");
}

TEST_F(GroupsTest, AStoredRecordKeepsItsDefaultNameOverALaterDifferentOne) {
  const GroupEntity first = await(repository->getGroup(team, "Team"));
  EXPECT_EQ(await(repository->getGroup(team, "Other")), first);

  // The repository's data source was built on the database object that reopen destroys, so the
  // repository has to go first.
  repository.reset();
  database.reopen();
  repository = newRepository();
  const GroupEntity again = await(repository->getGroup(team, "Other"));
  EXPECT_EQ(again.id, first.id);
  EXPECT_EQ(again.name(), "Team");
  EXPECT_EQ(database.column("SELECT default_name FROM groups"), (std::vector<std::string>{"Team"}));
}

TEST_F(GroupsTest, TwoFirstRequestsOfOneDialogShareOneRow) {
  // Both requests start before either is awaited, so the second cannot rely on a row the first has
  // finished writing.
  auto first = repository->getGroup(team, "Team");
  auto second = repository->getGroup(team, "Team");
  EXPECT_EQ(await(std::move(first)).id, await(std::move(second)).id);
  EXPECT_EQ(database.column("SELECT count(*) FROM groups"), (std::vector<std::string>{"1"}));
}

TEST_F(GroupsTest, ARequestTheRepositoryDoesNotOutliveFailsAsDestroyed) {
  // The database thread is held, so the read still waits when the repository goes.
  std::promise<void> release;
  auto holding = database.db().run(
      [gate = release.get_future()](core::db::Connection&) mutable { gate.wait(); });
  auto reading = repository->getGroup(team, "Team");
  repository.reset();
  // Must come before the await below: the held task waits for this signal and would otherwise
  // block the database thread for good.
  release.set_value();
  await(std::move(holding));
  try {
    await(std::move(reading));
    FAIL() << "no failure";
  } catch (const core::StateError& error) {
    EXPECT_STREQ(error.what(), "GroupsRepository was destroyed");
  }
}

TEST_F(GroupsTest, ANativeNameOfTheSameTimeIsTakenAnOlderOneFails) {
  const auto group = await(repository->getGroup(team, "Team"));
  await(repository->setGroupNativeName(group.id, "First", noon));
  await(repository->setGroupNativeName(group.id, "Second", noon));
  EXPECT_EQ(held(team)->nativeName, "Second");
  EXPECT_EQ(held(team)->nativeNameTime, noon);

  try {
    // One second older than the stored time is refused, while the equal time above was accepted.
    // Memory and row both keep "Second".
    await(repository->setGroupNativeName(group.id, "Stale", noon.addSecs(-1)));
    FAIL() << "an older native name was taken";
  } catch (const core::StateError& error) {
    EXPECT_STREQ(error.what(), "Group already has a native name that is more recent");
  }
  EXPECT_EQ(held(team)->nativeName, "Second");
  EXPECT_EQ(database.column("SELECT native_name FROM groups"),
            (std::vector<std::string>{"Second"}));
}

TEST_F(GroupsTest, UpdatingWritesOnlyANewNameOrAPhoto) {
  const auto group = await(repository->getGroup(team, "Team"));
  // In SQL, joining text with NULL gives NULL, so both columns are replaced by a word first and
  // stay distinguishable.
  const auto customAndPhoto = [&] {
    return database
        .column(
            "SELECT ifnull(custom_name, 'NULL') || '|' || "
            "ifnull(photo_local_url, 'NULL') FROM groups")
        .front();
  };
  // The steps run on one group and build on each other. After the second step "Team" is a custom
  // name, and the last step shows that leaving the photo out together with a new name removes the
  // stored one.
  const std::vector<std::pair<UpdateGroupEntity, std::string>> steps{
      {{"Team", std::nullopt}, "NULL|NULL"},      // the shown name, no photo: nothing
      {{"Team", "/p/1.jpg"}, "Team|/p/1.jpg"},    // the shown name fixed, with the photo
      {{"Crew", "/p/1.jpg"}, "Crew|/p/1.jpg"},    // the caller keeps the photo
      {{"Crew 2", std::nullopt}, "Crew 2|NULL"},  // a new name without a photo clears it
  };
  for (const auto& [update, expected] : steps) {
    await(repository->updateGroup(group.id, update));
    EXPECT_EQ(customAndPhoto(), expected) << update.name.toStdString();
  }
  EXPECT_EQ(held(team)->photoProvider(), std::nullopt);
}

TEST_F(GroupsTest, ChangingAMissingGroupFailsWithGroupNotFound) {
  // Wrapped in functions so that each call starts inside the try block. No group is created in
  // this test, so id 42 does not exist.
  const std::vector<std::function<QCoro::Task<>()>> changes{
      [&] {
        return repository->updateGroup(42, {"Name", std::nullopt});
      },
      [&] { return repository->setGroupNativeName(42, "Name", noon); },
  };
  for (const auto& change : changes) {
    try {
      await(change());
      // Unlike FAIL, this does not leave the test, so the second change is still tried.
      ADD_FAILURE() << "changed a missing group";
    } catch (const core::NotFoundError& error) {
      EXPECT_STREQ(error.what(), "Group not found");
    }
  }
}

}  // namespace
}  // namespace lumra::features
