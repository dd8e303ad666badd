/*
 * Drives a participant's notes panel against a test database: rows go in, the view loads them by
 * page, tiles are edited or deleted, and the stored columns are read back. Loading and saving may
 * finish after the call that starts them, so tests wait with waitForItems, waitUntil or await
 * before they compare. The fixture, the caught errors and the current time are new for each
 * ParticipantNotesTest. Two tables at the end check date texts and patterns without a database.
 */
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <future>

#include "conversation/panel/notes/note_field_icon.h"
#include "conversation/panel/notes/note_tile.h"
#include "conversation/panel/notes/participant_notes_sliver_view.h"
#include "conversation/panel/notes/reminder_note_tile.h"
#include "conversation/text_fields/note_text_field.h"
#include "conversation_fixture.h"
#include "core/errors.h"
#include "core/ui/cross_fade.h"
#include "core/uncaught_errors.h"
#include "core/utils/utils.h"

namespace lumra::conversation {
namespace {

using namespace std::chrono_literals;
using testing::await;
using testing::waitUntil;

constexpr qint64 kPerson = 7;

class ParticipantNotesTest : public ::testing::Test {
 protected:
  ParticipantNotesTest() {
    core::setUncaughtErrorHandler(
        [this](const std::string& context, std::exception_ptr) { uncaught.push_back(context); });
  }
  // The handler captures this, so it is taken away before the members it writes to are destroyed.
  ~ParticipantNotesTest() override { core::setUncaughtErrorHandler({}); }

  void addNote(const QString& content, const QDateTime& at, qint64 person = kPerson) {
    // %3 stands twice, so a single arg call fills both created_at and updated_at with the same
    // moment.
    fixture.database.exec(
        QStringLiteral("INSERT INTO notes (participant_id, content, created_at, updated_at) "
                       "VALUES ('%1', '%2', %3, %3)")
            .arg(person)
            .arg(content)
            .arg(at.toMSecsSinceEpoch())
            .toStdString());
  }
  qint64 addReminder(const QString& text, const QDateTime& due) {
    await(fixture.reminders.addReminder({QString::number(kPerson), text, due}));
    // The insert has been awaited, so the highest id belongs to the reminder just added.
    return std::stoll(fixture.database.column("SELECT max(id) FROM reminders").front());
  }
  std::vector<std::string> stored(const std::string& column, const std::string& table) {
    // Ordering by id gives the order of insertion, not the order of the list: index 0 is the first
    // row added, wherever its tile stands.
    return fixture.database.column("SELECT " + column + " FROM " + table + " ORDER BY id");
  }

  std::unique_ptr<ParticipantNotesSliverView> open() {
    auto view = std::make_unique<ParticipantNotesSliverView>(fixture.services(), kPerson);
    view->resize(320, 600);
    return view;
  }
  // Waits until the list shows `count` entries and no page loads.
  static void waitForItems(ParticipantNotesWm& wm, size_t count) {
    waitUntil(
        [&] { return !wm.controller().isLoading() && wm.controller().items().size() == count; });
  }
  // What each tile shows, in list order: "note:" or "reminder:" and the text.
  static QStringList shown(ParticipantNotesSliverView& view) {
    QStringList texts;
    for (auto* tile : view.tiles()) {
      if (auto* note = qobject_cast<NoteTile*>(tile))
        texts << "note:" + note->field().editor().toPlainText();
      else if (auto* reminder = qobject_cast<ReminderNoteTile*>(tile))
        texts << "reminder:" + reminder->field().editor().toPlainText();
    }
    return texts;
  }
  static void leave(QWidget& field) {
    // Sending the event directly runs the field's handlers before this returns, and needs neither
    // an active window nor real focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(&field, &out);
  }

  testing::ConversationFixture fixture;
  std::vector<std::string> uncaught;
  // Taken once per test, so all offsets in a test count from the same moment.
  const QDateTime now = QDateTime::currentDateTime();
};

TEST_F(ParticipantNotesTest, AFullPageAsksForAnotherAndAShortPageEndsTheList) {
  struct Case {
    qint64 person;
    int notes;
    std::vector<std::optional<int>> keysAfterEachPage;
  };
  // Twenty notes fill a page, so key 20 follows and a second, empty page ends the list. Nineteen
  // fall short, so the first page already ends it with nullopt.
  const std::vector<Case> cases{{kPerson, 20, {20, std::nullopt}},
                                {kPerson + 1, 19, {std::nullopt}}};
  for (const auto& c : cases)
    for (int i = 0; i < c.notes; ++i)
      addNote(QStringLiteral("n%1").arg(i), now.addSecs(-i), c.person);
  for (const auto& c : cases) {
    ParticipantNotesWm wm(fixture.notes, fixture.reminders, c.person);
    wm.init();
    for (const auto& key : c.keysAfterEachPage) {
      wm.controller().requestNextPage();
      // The key is only settled once the page has landed, so each request is waited for before it
      // is read.
      waitUntil([&] { return !wm.controller().isLoading(); });
      EXPECT_EQ(wm.controller().nextPageKey(), key) << c.notes;
    }
    EXPECT_EQ(wm.controller().items().size(), static_cast<size_t>(c.notes));
    EXPECT_FALSE(wm.controller().error());
  }
}

TEST_F(ParticipantNotesTest, RemindersJoinTheNotesByDateNewestFirst) {
  addNote("today", now.addSecs(-3600));
  addNote("spring", now.addDays(-200));
  addNote("long ago", now.addYears(-3));
  addReminder("next week", now.addDays(7));
  addReminder("last year", now.addDays(-365));
  addNote("not theirs", now, kPerson + 1);
  auto view = open();
  // Six entries were added, but one belongs to another participant, so five are expected.
  waitForItems(view->wm(), 5);
  EXPECT_EQ(shown(*view), QStringList({"reminder:next week", "note:today", "note:spring",
                                       "reminder:last year", "note:long ago"}));
}

TEST_F(ParticipantNotesTest, EnterAddsTheTrimmedNoteAtTheTopAndABlankOneOnlyLeavesTheField) {
  addReminder("next week", now.addDays(7));
  QWidget window;
  auto* view = new ParticipantNotesSliverView(fixture.services(), kPerson, &window);
  window.resize(320, 600);
  window.show();
  window.activateWindow();
  // Keyboard focus needs an active window; without one the hasFocus checks below would say nothing
  // about the Enter key.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  waitForItems(view->wm(), 1);
  auto& field = view->newNoteField();

  field.setFocus();
  QTest::keyClicks(&field, "   ");
  QTest::keyClick(&field, Qt::Key_Return);
  EXPECT_FALSE(field.hasFocus());
  // The blank text stays in the field, and the check of the store at the end shows that no note
  // was made from it.
  EXPECT_EQ(field.toPlainText(), "   ");

  field.setFocus();
  field.clear();
  QTest::keyClicks(&field, " Loves pie");
  // With Shift held, Return breaks the line and keeps the focus instead of adding the note.
  QTest::keyClick(&field, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(&field, "and tea ");
  EXPECT_TRUE(field.hasFocus());
  QTest::keyClick(&field, Qt::Key_Return);
  EXPECT_FALSE(field.hasFocus());
  EXPECT_TRUE(field.toPlainText().isEmpty());
  waitForItems(view->wm(), 2);
  // The new note stands above a reminder due in a week, so it is put at the top rather than sorted
  // by date. Only the outer spaces are trimmed; the line break inside stays.
  EXPECT_EQ(shown(*view), QStringList({"note:Loves pie\nand tea", "reminder:next week"}));
  EXPECT_EQ(stored("content", "notes"), std::vector<std::string>({"Loves pie\nand tea"}));
}

// Whether `editor` is as tall as its wrapped lines: the last line inside the visible text, no
// line's room beyond it, not scrolled, and the whole field inside its tile.
::testing::AssertionResult showsAllItsLines(QPlainTextEdit& editor, QWidget& tile) {
  auto end = editor.textCursor();
  end.movePosition(QTextCursor::End);
  const QRect last = editor.cursorRect(end);
  const int shown = editor.viewport()->height();
  const QRect field(editor.mapTo(&tile, QPoint(0, 0)), editor.size());
  if (last.bottom() < shown && shown <= last.bottom() + last.height() &&
      editor.verticalScrollBar()->value() == 0 && tile.rect().contains(field))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "last line " << last.top() << ".." << last.bottom() << ", text area " << shown
         << " high, scrolled to " << editor.verticalScrollBar()->value() << ", field at "
         << field.y() << "+" << field.height() << " in a tile " << tile.height() << " high";
}

TEST_F(ParticipantNotesTest, AWrappingNoteShowsAllItsLinesAtFirstShowAndAfterAResize) {
  addNote(
      "Vegetarian; loves Vietnamese food, above all the noodle bar by the harbour. Book it "
      "for the next visit and ask for the corner table by the window",
      now.addDays(-1));
  addNote("Prefers calls", now.addDays(-2));
  // Laid out like the profile: the list in a scrolling column as wide as the panel.
  QScrollArea panel;
  panel.setWidgetResizable(true);
  panel.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  auto* view = new ParticipantNotesSliverView(fixture.services(), kPerson, body);
  column->addWidget(view);
  column->addStretch(1);
  panel.setWidget(body);
  // The notes are there before the panel shows, as when a chat with them opens.
  waitForItems(view->wm(), 2);
  // The panel slides open: its width grows frame by frame from nothing.
  panel.resize(1, 700);
  panel.show();
  // The widths run 1, 31, 61 and so on up to 331. Events are pumped at each step, so the text is
  // laid out at every width and not just at the last.
  for (int width = 1; width <= 360; width += 30) {
    panel.resize(width, 700);
    testing::pumpEvents(0ms);
  }
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

  int linesBefore = 0;
  // Narrower, then wider: 280 must take more lines than 360 did, and 460 fewer than 280, so the
  // height has to shrink as well as grow.
  for (const int width : {360, 280, 460}) {
    panel.resize(width, 700);
    testing::pumpEvents(200ms);
    for (auto* tile : view->tiles()) {
      auto& editor = qobject_cast<NoteTile*>(tile)->field().editor();
      EXPECT_TRUE(showsAllItsLines(editor, *tile))
          << width << ": " << editor.toPlainText().toStdString();
    }
    auto& wrapping = qobject_cast<NoteTile*>(view->tiles().front())->field().editor();
    auto end = wrapping.textCursor();
    end.movePosition(QTextCursor::End);
    const QRect last = wrapping.cursorRect(end);
    // Whole-number division drops a top margin smaller than a line: with a top of 44 and a height
    // of 20 this gives 2 + 1 = 3 lines.
    const int lines = last.top() / last.height() + 1;
    EXPECT_GE(lines, 3) << width;
    if (width == 280) {
      EXPECT_GT(lines, linesBefore);
    }
    if (width == 460) {
      EXPECT_LT(lines, linesBefore);
    }
    linesBefore = lines;
  }

  // The text narrows while the field keeps its width: a wider date beside it.
  auto* first = qobject_cast<NoteTile*>(view->tiles().front());
  first->dateLabel().setText("December 31, 2025");
  testing::pumpEvents(200ms);
  EXPECT_TRUE(showsAllItsLines(first->field().editor(), *first));

  // A note rewritten in the same pass as the panel narrows.
  auto* tile = view->tiles().back();
  auto& editor = qobject_cast<NoteTile*>(tile)->field().editor();
  editor.setPlainText(
      "Prefers calls after 6 pm, never before noon, and only on weekdays unless "
      "it is about the shop");
  panel.resize(300, 700);
  testing::pumpEvents(200ms);
  EXPECT_TRUE(showsAllItsLines(editor, *tile));
}

TEST_F(ParticipantNotesTest, LeavingANoteWritesItEvenUnchangedAndAnEmptiedNoteStaysListed) {
  addNote("Met at the fair", now.addDays(-2));
  auto view = open();
  waitForItems(view->wm(), 1);
  auto* tile = qobject_cast<NoteTile*>(view->tiles().front());
  ASSERT_TRUE(tile);
  leave(tile->field().editor());
  // The text is unchanged, so the store would look the same with or without a write; the event is
  // what shows that leaving the field had an effect.
  fixture.analytics.waitForEvents(1);
  EXPECT_EQ(fixture.analytics.events(), std::vector<std::string>({"notes_updated_event"}));

  tile->field().editor().setPlainText("  ");
  leave(tile->field().editor());
  // The blank text is stored as an empty string while the tile keeps the two spaces typed, and the
  // entry is not removed.
  waitUntil([&] { return stored("content", "notes") == std::vector<std::string>({""}); });
  EXPECT_EQ(shown(*view), QStringList({"note:  "}));
  EXPECT_EQ(view->wm().controller().items().size(), 1u);
}

TEST_F(ParticipantNotesTest, AnEditReachesItsOwnNoteAfterTheListMovedUnderIt) {
  addNote("older", now.addDays(-3));
  addNote("newer", now.addDays(-1));
  auto view = open();
  waitForItems(view->wm(), 2);
  // This pointer is used again after another note arrives above it, so the tile has to survive
  // that change and stay tied to its own note rather than to a position.
  auto* older = qobject_cast<NoteTile*>(view->tiles().back());
  ASSERT_TRUE(older);
  await(fixture.notes.createNote(kPerson, "fresh"));
  waitForItems(view->wm(), 3);

  older->field().editor().setPlainText("older, edited");
  leave(older->field().editor());
  // Index 0 is "older", the first row inserted, although its tile is the last in the list.
  waitUntil([&] { return stored("content", "notes")[0] == "older, edited"; });
  EXPECT_EQ(stored("content", "notes"),
            std::vector<std::string>({"older, edited", "newer", "fresh"}));
  EXPECT_EQ(shown(*view), QStringList({"note:fresh", "note:newer", "note:older, edited"}));

  // An id with no row must raise an error and add nothing, so the count stays at 3.
  EXPECT_THROW(await(view->wm().updateNote(999, "lost")), core::NotFoundError);
  EXPECT_EQ(stored("content", "notes").size(), 3u);
}

TEST_F(ParticipantNotesTest, DeletingANoteTakesItOutAtOnceAndFromTheStore) {
  addNote("keep", now.addDays(-2));
  addNote("drop", now.addDays(-1));
  auto view = open();
  waitForItems(view->wm(), 2);
  qobject_cast<NoteTile*>(view->tiles().front())->deleteIcon().click();
  // "drop" is the newer note and so the front tile. It must be gone as soon as click returns; only
  // the stored row is waited for.
  EXPECT_EQ(shown(*view), QStringList({"note:keep"}));
  waitUntil([&] { return stored("content", "notes") == std::vector<std::string>({"keep"}); });
}

TEST_F(ParticipantNotesTest, AnEmptiedReminderKeepsItsTextAndClosePressedTwiceDeletesOnce) {
  addReminder("Call Ann", now.addDays(1));
  auto view = open();
  waitForItems(view->wm(), 1);
  auto* tile = qobject_cast<ReminderNoteTile*>(view->tiles().front());
  ASSERT_TRUE(tile);
  EXPECT_TRUE(tile->dueLine().text().contains(" on </span>"));
  // The expected time comes from the same moment the reminder was made with, so the two texts
  // cannot drift apart while the test runs.
  EXPECT_TRUE(tile->dueLine().text().contains(core::Utils::getReminderTileTime(now.addDays(1))));

  tile->field().editor().setPlainText(" ");
  leave(tile->field().editor());
  tile->field().editor().setPlainText("Call Ann back ");
  leave(tile->field().editor());
  waitUntil(
      [&] { return stored("text", "reminders") == std::vector<std::string>({"Call Ann back"}); });

  tile->deleteIcon().click();
  // No events are pumped between the clicks, so the second one can arrive while the first deletion
  // is still under way.
  tile->deleteIcon().click();
  waitForItems(view->wm(), 0);
  // Gives a late failure from the second click time to reach the uncaught error handler.
  testing::pumpEvents(50ms);
  EXPECT_TRUE(stored("text", "reminders").empty());
  // The streamed part is evaluated only when the check fails, so front is never called on an empty
  // list.
  EXPECT_TRUE(uncaught.empty()) << uncaught.front();
}

TEST_F(ParticipantNotesTest, ARemindersDueLineFollowsItsTextWhenTheTextMovesInsideTheTile) {
  addReminder("Call Ann about the lease renewal and the parking space", now.addDays(1));
  auto view = open();
  view->show();
  waitForItems(view->wm(), 1);
  auto* tile = qobject_cast<ReminderNoteTile*>(view->tiles().front());
  ASSERT_TRUE(tile);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  const auto textArea = [&] {
    // Mapped into the tile's coordinates, the same ones the due line's geometry uses.
    const auto* text = tile->field().editor().viewport();
    return QRect(text->mapTo(tile, QPoint(0, 0)), text->size());
  };
  testing::pumpEvents(50ms);
  ASSERT_EQ(tile->dueLine().geometry().topLeft(), textArea().topLeft());

  // The icons beside the text widen: the text narrows while the tile keeps its size.
  auto* trailing = tile->findChild<core::ui::CrossFade*>();
  ASSERT_TRUE(trailing);
  const QSize tileSize = tile->size();
  trailing->setFixedWidth(trailing->width() + 40);
  testing::pumpEvents(100ms);
  // Only the width is compared, as narrower text may wrap into more lines and make the tile
  // taller.
  EXPECT_EQ(tile->size().width(), tileSize.width());
  EXPECT_EQ(tile->dueLine().geometry().topLeft(), textArea().topLeft());
  EXPECT_EQ(tile->dueLine().width(), textArea().width());
}

TEST_F(ParticipantNotesTest, AnUnknownReminderShowsNothingAndCannotBeDeleted) {
  ReminderNoteTile tile(fixture.reminders, 404);
  EXPECT_TRUE(tile.isHidden());
  try {
    await(tile.onReminderDeletePressed());
    // Reached only if await returned without throwing, which would otherwise pass unnoticed.
    FAIL() << "deleted an unknown reminder";
  } catch (const core::StateError& error) {
    EXPECT_STREQ(error.what(), "Reminder is null");
  }
}

TEST_F(ParticipantNotesTest, AFailedPageShowsTheError) {
  // The table goes before the view opens, so its first page is the one that fails.
  fixture.database.exec("DROP TABLE notes");
  auto view = open();
  waitUntil([&] { return view->wm().controller().error() != nullptr; });
  EXPECT_FALSE(view->errorLabel().isHidden());
  EXPECT_EQ(view->errorLabel().text(), "Error loading notes");
}

TEST_F(ParticipantNotesTest, TheFirstPageFadesInAndThenDrawsDirectly) {
  addNote("first", now);
  // The database waits until the view is on screen: a fast query could otherwise land the page
  // inside the constructor, where there is nothing to fade.
  std::promise<void> release;
  auto hold = fixture.database.db().run(
      [held = release.get_future().share()](core::db::Connection&) { held.wait(); });
  auto view = open();
  view->show();
  // Read as the page lands, after the view's own listener: a loaded machine may let the whole
  // fade pass before a wait would look.
  std::optional<qreal> opacityAtArrival;
  auto arrival = view->wm().controller().listen([&] {
    // Only the first call that finds items records a value; later calls must not overwrite it as
    // the fade goes on.
    if (opacityAtArrival || view->wm().controller().items().empty()) return;
    auto* fade = qobject_cast<QGraphicsOpacityEffect*>(view->listArea().graphicsEffect());
    // No effect counts as fully opaque, so a list that appears without a fade gives 1.0 and fails
    // the check.
    opacityAtArrival = fade ? fade->opacity() : 1.0;
  });
  release.set_value();
  await(std::move(hold));
  waitForItems(view->wm(), 1);
  // The optional also differs from 0.0 while it is empty, so this fails too if the listener never
  // saw an item.
  EXPECT_EQ(opacityAtArrival, 0.0);
  waitUntil([&] { return view->listArea().graphicsEffect() == nullptr; });
}

TEST_F(ParticipantNotesTest, ClosingWithATypedNoteSavesIt) {
  auto view = open();
  waitForItems(view->wm(), 0);
  view->newNoteField().setPlainText("Owes me lunch ");
  // Destroying the view is the only trigger for the save, and the write may end after the view is
  // gone, so the store is polled.
  view.reset();
  waitUntil(
      [&] { return stored("content", "notes") == std::vector<std::string>({"Owes me lunch"}); });
}

TEST(NoteDateStringTest, TodayByTimeThisYearByDayElseTheMediumDate) {
  const QDateTime now(QDate(2026, 6, 15), QTime(18, 0));
  const QString medium = core::DatePatterns::fromLocale(QLocale::c()).mediumDate;
  struct Case {
    QDateTime created;
    QString shown;
  };
  // The calendar day decides, not the hours passed: 23:59 on June 14 is only 18 hours and 1 minute
  // before now, yet it shows as "Jun 14". Likewise December 31 is less than six months back but
  // gets its year.
  for (const auto& c : {Case{QDateTime(QDate(2026, 6, 15), QTime(9, 5)), "09:05"},
                        Case{QDateTime(QDate(2026, 6, 14), QTime(23, 59)), "Jun 14"},
                        Case{QDateTime(QDate(2026, 1, 1), QTime(0, 0)), "Jan 1"},
                        Case{QDateTime(QDate(2025, 12, 31), QTime(22, 0)), "Dec 31, 2025"}})
    EXPECT_EQ(noteDateString(c.created, now, medium), c.shown) << c.shown.toStdString();
}

TEST(DatePatternsTest, FiveSystemPatternsInOrderWithAMediumDateMadeFromTheLongOne) {
  struct Case {
    QLocale locale;
    core::DatePatterns expected;
  };
  // The medium date is the long one with a shortened month: "d. MMMM yyyy" becomes "d. MMM yyyy",
  // keeping the locale's order and punctuation.
  for (const auto& c :
       {Case{QLocale::c(),
             {"M/d/yy", "MMM d, yyyy", "MMMM d, yyyy", "dddd, MMMM d, yyyy", "h:mm AP"}},
        Case{QLocale(QLocale::German, QLocale::Germany),
             {"dd.MM.yy", "d. MMM yyyy", "d. MMMM yyyy", "dddd, d. MMMM yyyy", "HH:mm"}}}) {
    const auto patterns = core::DatePatterns::fromLocale(c.locale);
    EXPECT_EQ(patterns.shortDate, c.expected.shortDate);
    EXPECT_EQ(patterns.mediumDate, c.expected.mediumDate);
    EXPECT_EQ(patterns.longDate, c.expected.longDate);
    EXPECT_EQ(patterns.fullDate, c.expected.fullDate);
    EXPECT_EQ(patterns.time, c.expected.time);
  }
}

}  // namespace
}  // namespace lumra::conversation
