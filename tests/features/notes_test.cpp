/*
 * Exercises the notes repository over a real SQLite data source, with a manual clock so that dates
 * and order are exact. Each test creates notes, moves the clock by hand and reads the pages back.
 * Side effects are checked as well: the stream of created notes and the analytics events.
 */
#include <gtest/gtest.h>

#include "feature_fixture.h"
#include "features/notes/notes_repository.h"
#include "features/notes/notes_sqlite_ds.h"
#include "testing/manual_clock/manual_clock.h"

namespace lumra::features {
namespace {

using testing::await;

class NotesTest : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the database, analytics and clock are still there
  // when the repository shuts down.
  ~NotesTest() override { repository.dispose(); }

  std::vector<QString> contents(const std::vector<NoteEntity>& notes) {
    std::vector<QString> out;
    for (const auto& note : notes) out.push_back(note.content);
    return out;
  }

  testing::AppDatabaseFixture database;
  testing::AnalyticsCapture capture;
  testing::ManualClock clock{std::chrono::system_clock::time_point(
      std::chrono::milliseconds(QDateTime(QDate(2026, 12, 14), QTime(9, 0)).toMSecsSinceEpoch()))};
  // Declared last because it is built from the three members above, and so it is also destroyed
  // before them.
  NotesRepository repository{std::make_unique<NotesSqliteDs>(database.db()), *capture.analytics,
                             clock};
};

TEST_F(NotesTest, FortyFiveNotesComeInPagesOfTwentyTwentyAndFiveNewestFirst) {
  // A note of another participant, which must not turn up in the pages of participant 7.
  await(repository.createNote(8, "someone else's"));
  for (int i = 0; i < 45; ++i) {
    // Gives each note its own creation time; with equal times, newest first would not define an
    // order.
    clock.advance(std::chrono::seconds(1));
    await(repository.createNote(7, QString::number(i)));
  }

  std::vector<QString> all;
  std::vector<std::size_t> sizes;
  // Offsets run 0, 20, 40, and the first page that is not full ends the loop. With exactly 40
  // notes, an empty third page would end it.
  for (int offset = 0;; offset += NotesRepository::kPageSize) {
    const auto page = await(repository.getNotesByParticipantId(7, offset));
    sizes.push_back(page.size());
    for (const auto& text : contents(page)) all.push_back(text);
    if (page.size() < NotesRepository::kPageSize) break;
  }

  EXPECT_EQ(sizes, (std::vector<std::size_t>{20, 20, 5}));
  ASSERT_EQ(all.size(), 45u);
  for (int i = 0; i < 45; ++i) EXPECT_EQ(all[i], QString::number(44 - i));
}

TEST_F(NotesTest, CreatingStoresAndAnnouncesTheNoteEditingKeepsItsPlaceDeletingRemovesIt) {
  std::vector<NoteEntity> announced;
  auto subscription =
      repository.createdNotes().listen([&](const NoteEntity& note) { announced.push_back(note); });
  // Taken before the clock moves, so it equals the first note's creation time.
  const QDateTime created = QDateTime::fromMSecsSinceEpoch(
      std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch())
          .count());
  const NoteEntity first = await(repository.createNote(7, "They love pies."));
  clock.advance(std::chrono::minutes(1));
  const NoteEntity second = await(repository.createNote(7, "New job."));

  EXPECT_EQ(first.participantId, "7");
  EXPECT_EQ(first.createdAt, created);
  EXPECT_EQ(first.updatedAt, created);
  // Waits because the listener may be called later than createNote() completes.
  testing::waitUntil([&] { return announced.size() == 2; });
  EXPECT_EQ(announced[0], first);

  clock.advance(std::chrono::minutes(1));
  await(repository.updateNote(first.id, "They love apple pies."));
  // No note has id 999. The call must leave the others alone, yet it still counts as one of the
  // two update events below.
  await(repository.updateNote(999, "nobody"));
  auto page = await(repository.getNotesByParticipantId(7, 0));
  EXPECT_EQ(contents(page), (std::vector<QString>{"New job.", "They love apple pies."}));
  EXPECT_EQ(page[1].createdAt, created);
  // Two steps of one minute lie between creation and edit, hence 120 seconds. The order goes by
  // creation, so the edited note stays second.
  EXPECT_EQ(page[1].updatedAt, created.addSecs(120));

  await(repository.deleteNote(second.id));
  page = await(repository.getNotesByParticipantId(7, 0));
  EXPECT_EQ(contents(page), (std::vector<QString>{"They love apple pies."}));

  capture.waitForEvents(5);
  auto events = capture.events();
  // Sorted so that the comparison does not depend on the order in which events arrive.
  std::ranges::sort(events);
  EXPECT_EQ(events, (std::vector<std::string>{"notes_added_event", "notes_added_event",
                                              "notes_deleted_event", "notes_updated_event",
                                              "notes_updated_event"}));
}

}  // namespace
}  // namespace lumra::features
