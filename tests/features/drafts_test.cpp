/*
 * Checks when the drafts repository writes, deletes and announces drafts, with a data source that
 * counts calls placed in front of the SQLite one. The repository holds the drafts in memory,
 * compares new text with them to decide whether to touch the store, and sends DraftsUpdated over
 * the event bus. Tests therefore look at four places: the call counts, the held drafts, the table
 * and the recorded events.
 */
#include <gtest/gtest.h>

#include "core/events/app_event.h"
#include "core/ids/unified_object_id_mapper.h"
#include "feature_fixture.h"
#include "features/drafts/drafts_repository.h"
#include "features/drafts/drafts_sqlite_ds.h"
#include "testing/fake_chat_module/fake_object_id.h"

namespace lumra::features {
namespace {

using core::MessengerId;
using testing::await;

// The stored drafts, counting the writes.
class CountingDraftsDs final : public DraftsDs {
 public:
  explicit CountingDraftsDs(core::db::Database& db) : _inner(db) {}

  QCoro::Task<std::vector<core::DraftModel>> getDrafts() override { return _inner.getDrafts(); }
  QCoro::Task<std::optional<core::DraftModel>> getDraft(core::UnifiedObjectId id) override {
    return _inner.getDraft(std::move(id));
  }
  QCoro::Task<> createOrUpdateDraft(core::UnifiedObjectId id, QString text) override {
    // Counted when the call is made, before the inner write has finished, so a write that fails
    // counts as well.
    ++writes;
    return _inner.createOrUpdateDraft(std::move(id), std::move(text));
  }
  QCoro::Task<> deleteDraft(core::UnifiedObjectId id) override {
    ++deletes;
    return _inner.deleteDraft(std::move(id));
  }

  int writes = 0;
  int deletes = 0;

 private:
  DraftsSqliteDs _inner;
};

class DraftsTest : public ::testing::Test {
 protected:
  DraftsTest() {
    core::UnifiedObjectIdMapper::registerKind<testing::FakeObjectId<MessengerId::whatsapp>>();
  }

  // Separate from the constructor so that a test can insert rows before init loads them. The raw
  // pointer is taken before ownership moves to the repository and stays valid as long as that
  // repository lives.
  DraftsRepository& start() {
    auto ds = std::make_unique<CountingDraftsDs>(database.db());
    store = ds.get();
    repository = std::make_unique<DraftsRepository>(appEvents, std::move(ds));
    await(repository->init());
    return *repository;
  }

  std::size_t draftsUpdated() const {
    return std::ranges::count_if(events.received, [](const core::AppEventPtr& event) {
      return event->as<core::DraftsUpdated>() != nullptr;
    });
  }

  testing::AppDatabaseFixture database;
  core::AppEventsRepository appEvents;
  // Declared after the bus it subscribes to, so the subscription ends before the bus is destroyed.
  testing::EventRecorder events{appEvents};
  CountingDraftsDs* store = nullptr;
  std::unique_ptr<DraftsRepository> repository;
  const core::UnifiedObjectId chat = testing::fakeId(MessengerId::whatsapp, "anna");
};

// "hi " with its trailing blank is written both times, which makes two writes. Plain "hi" equal to
// the held draft is skipped, so the count stays at 2.
TEST_F(DraftsTest, TextWithBlanksIsStoredAsTypedEachTimeButUnchangedTextIsNotWritten) {
  auto& drafts = start();
  await(drafts.createOrUpdateDraft(chat, "hi "));
  await(drafts.createOrUpdateDraft(chat, "hi "));
  EXPECT_EQ(store->writes, 2);
  EXPECT_EQ(drafts.drafts().value(chat)->content, "hi ");

  // Changes the row behind the repository's back; getDraft then has to bring the held draft up to
  // date, or the next "hi" would differ from "hi " and be written.
  database.exec("UPDATE drafts SET content = 'hi'");
  await(drafts.getDraft(chat));
  await(drafts.createOrUpdateDraft(chat, "hi"));
  EXPECT_EQ(store->writes, 2);

  events.waitFor(2);
  // Waiting for two events would also pass with three. Running the event loop once more lets a
  // surplus event arrive before the exact count.
  testing::pumpEvents();
  EXPECT_EQ(draftsUpdated(), 2u);
}

TEST_F(DraftsTest, ClearingDeletesTheDraftAndAnnouncesItOnce) {
  auto& drafts = start();
  await(drafts.createOrUpdateDraft(chat, "see you"));
  events.waitFor(1);

  // Text of blanks alone counts as clearing. The two calls after it find no draft, so they neither
  // delete nor announce: one event for creating plus one for clearing makes two.
  await(drafts.createOrUpdateDraft(chat, "  "));
  await(drafts.createOrUpdateDraft(chat, ""));
  await(drafts.deleteDraft(chat));

  EXPECT_EQ(store->deletes, 1);
  EXPECT_EQ(drafts.drafts().value(chat), std::nullopt);
  EXPECT_TRUE(database.column("SELECT dialog_id FROM drafts").empty());
  events.waitFor(2);
  testing::pumpEvents();
  EXPECT_EQ(draftsUpdated(), 2u);
}

TEST_F(DraftsTest, StoredDraftsAreLoadedAtStartARowWithoutATimeAsOfNow) {
  // Taken before the repository starts, as the lower bound for the time given to the row that has
  // none.
  const QDateTime before = QDateTime::currentDateTime();
  database.exec("INSERT INTO drafts (dialog_id, content, updated_at) VALUES ('" +
                chat.value().toStdString() + "', 'later', 1700000000000)");
  const auto ben = testing::fakeId(MessengerId::whatsapp, "ben");
  database.exec("INSERT INTO drafts (dialog_id, content) VALUES ('" + ben.value().toStdString() +
                "', 'soon')");
  auto& drafts = start();

  EXPECT_EQ(drafts.drafts().value(chat),
            (core::DraftModel{chat, "later", QDateTime::fromMSecsSinceEpoch(1700000000000)}));
  ASSERT_TRUE(drafts.drafts().value(ben));
  EXPECT_EQ(drafts.drafts().value(ben)->content, "soon");
  EXPECT_GE(*drafts.drafts().value(ben)->updatedAt, before);
}

}  // namespace
}  // namespace lumra::features
