/*
 * Runs the page's compose chats over an app database in a temporary folder, from stored chats up
 * to the dialogs a page would show. The fixture's start() stacks repository, model and window
 * model on one open database, and the window model hands its list back through a hook that fills
 * `shown`. A second start() stands for a restart: the database stays as it is while everything
 * above it is built anew.
 */
#include "inbox/chats/stored_compose_chats.h"

#include <gtest/gtest.h>

#include "core/db/app_database.h"
#include "core/ids/unified_object_id_mapper.h"
#include "features/compose/compose_object_id.h"
#include "features/compose/compose_sqlite_ds.h"
#include "support/test_support.h"
#include "testing/fake_chat_module/fake_object_id.h"
#include "testing/feature_fakes/feature_fakes.h"

namespace lumra::inbox::test {
namespace {

using lumra::testing::await;
using lumra::testing::waitUntil;

// The page's compose chats over the stored ones: a fresh app database and a people directory.
class StoredComposeChatsTest : public ::testing::Test {
 protected:
  StoredComposeChatsTest() {
    core::UnifiedObjectIdMapper::registerKind<features::ComposeObjectId>();
    db = await(core::db::openAppDatabase(dir.file("app.db").toStdString()));
    start();
  }
  // The window model is disposed while the other members are still alive. They are destroyed only
  // after this body, in reverse order of declaration, so `wm` goes before the model, the
  // repository and the database it was built over.
  ~StoredComposeChatsTest() override { wm->disposeComposeChatsWm(); }

  // The repository, the page's model over it and the compose-chat window model, as a start of
  // the app builds them.
  void start() {
    repository = std::make_unique<features::ComposeRepository>(
        std::make_unique<features::ComposeSqliteDs>(*db));
    compose = std::make_unique<StoredComposeChats>(*repository, participants);
    // The hook replaces `shown` as a whole, so a test sees the latest list and not a history of
    // updates.
    wm = std::make_unique<ComposeChatsWm>(
        compose.get(), ComposeChatsWm::Hooks{.updateComposeDialogs = [this](DialogList dialogs) {
          shown = std::move(dialogs);
        }});
  }

  std::vector<QString> shownIds() const {
    std::vector<QString> ids;
    for (const auto& dialog : shown) ids.push_back(dialog->id().value());
    return ids;
  }

  lumra::testing::TempDir dir;
  std::unique_ptr<core::db::Database> db;
  std::unique_ptr<features::ComposeRepository> repository;
  lumra::testing::FakeParticipants participants;
  std::unique_ptr<StoredComposeChats> compose;
  std::unique_ptr<ComposeChatsWm> wm;
  DialogList shown;
};

TEST_F(StoredComposeChatsTest, StoredChatsAreShownOldestFirstAndANewOneComesFirst) {
  const auto first = await(repository->createNewComposeChat());
  const auto second = await(repository->createNewComposeChat());
  // A new start: the ids are read again.
  start();

  wm->initComposeChatsWm();
  // The stored chats reach the hook some time after the call, so the list is waited for.
  waitUntil([&] { return shown.size() == 2; });
  EXPECT_EQ(shownIds(), (std::vector<QString>{"compose-" + QString::number(first.id),
                                              "compose-" + QString::number(second.id)}));

  participants.notifier.addById(
      7, core::ParticipantEntity{.id = 7,
                                 .messengerParticipantIds = {lumra::testing::fakeId(
                                     core::MessengerId::whatsapp, "anna")},
                                 .displayName = "Anna"});
  // Once creation has been awaited the hook has already run: two stored chats and the new one make
  // three, with the new one at index 0.
  await(wm->createComposeChat({*participants.notifier.value(7)}));
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0]->primaryInfo()->title(), "New Message to Anna");
  EXPECT_EQ(shown[0]->draft()->text, "");
}

}  // namespace
}  // namespace lumra::inbox::test
