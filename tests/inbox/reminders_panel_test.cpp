/*
 * Drives the reminders bell, its panel and its tiles through a real repository over an in-memory
 * store. A test fills the store with addDue(), then showBell() hands the store to the repository
 * and shows the window, and openPanel() clicks the bell and waits for the tiles. The fixture keeps
 * a plain pointer to the store, so tests can still read what the repository wrote. Events sent to
 * the rest of the app are gathered in a vector, where the tests look for opened chats.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QScrollArea>
#include <QTest>

#include "core/analytics/analytics_repository.h"
#include "core/ui/button.h"
#include "core/ui/popover.h"
#include "fake_modules.h"
#include "inbox/chats/reminders/reminder_notification_tile.h"
#include "inbox/chats/reminders/reminders_button.h"
#include "inbox/chats/reminders/reminders_view.h"
#include "support/outside_text.h"
#include "support/test_support.h"
#include "testing/feature_fakes/feature_fakes.h"
#include "testing/manual_clock/manual_clock.h"
#include "testing/silent_logger/silent_logger.h"

namespace lumra::inbox::test {
namespace {

using core::MessengerId;
using lumra::testing::waitUntil;

// The bell in a shown window over reminders kept in memory, two fake messengers and a fake
// people directory.
class RemindersPanelTest : public ::testing::Test {
 protected:
  RemindersPanelTest() {
    // Fills `fakes` with plain pointers to the modules, through which the tests reach each
    // messenger's fake.
    aggregator = aggregatorOverFakes({MessengerId::whatsapp, MessengerId::telegram}, fakes);
    _events = appEvents.eventsStream().listen(
        [this](const core::AppEventPtr& event) { events.push_back(event); });
  }
  // The window and the repository go before the aggregator is disposed, because the bell was given
  // references to both.
  ~RemindersPanelTest() override {
    closeBell();
    aggregator->dispose();
  }

  // `count` more reminders about person `personId`, each due a minute before the one added
  // before it.
  void addDue(int count, qint64 personId = 5) {
    for (int i = 0; i < count; ++i) {
      // The id comes from the store's size, so it stays unique over several calls. addDue(3) on an
      // empty store gives ids 1, 2 and 3, due 60, 120 and 180 seconds ago; a further addDue(1)
      // gives id 4, due 240 seconds ago.
      const auto id = static_cast<qint64>(store->stored.size() + 1);
      store->stored.push_back({.id = id,
                               .participantId = QString::number(personId),
                               .text = QStringLiteral("Call back %1").arg(id),
                               .date = now().addSecs(-60 * id)});
    }
  }

  // The window and the repository go; a new, empty store takes the reminders' place.
  void closeBell() {
    // The bell lives in the window and refers to the repository, so the window has to go first.
    // The repository is null when showBell() has not run yet.
    window.reset();
    if (reminders) reminders->dispose();
    reminders.reset();
    // showBell() moves the owner away, so both the owner and the plain pointer are renewed here;
    // otherwise `store` would point to an object that went with the repository.
    storeOwner = std::make_unique<lumra::testing::FakeRemindersDs>();
    store = storeOwner.get();
  }

  // Call it after the store is filled, and call closeBell() before calling it again: the store's
  // ownership moves into the repository here.
  RemindersButton& showBell() {
    reminders =
        std::make_unique<features::RemindersRepository>(analytics, std::move(storeOwner), clock);
    window = std::make_unique<QWidget>();
    window->resize(800, 600);
    // The window is the bell's parent and deletes it, so `bell` must not be used after closeBell()
    // until the next showBell().
    bell = new RemindersButton(services(), window.get());
    bell->move(380, 10);
    window->show();
    // Waits for as many due reminders as there are stored ones, so it would never be satisfied by
    // a store holding a reminder that is not due yet. An empty store meets the condition at once.
    waitUntil([&] { return reminders->dueReminderIds().value().size() == store->stored.size(); });
    return *bell;
  }

  // Dereferences the repository, so it can be called only once that exists.
  RemindersPanelServices services() { return {*reminders, participants, *aggregator, appEvents}; }

  // Needs a shown bell. The tiles are built from the due reminders, so the view is returned only
  // when there is one tile for each of them and a test may index them.
  RemindersView& openPanel() {
    bell->button()->click();
    EXPECT_TRUE(bell->isPanelOpen());
    auto* view = bell->panel()->findChild<RemindersView*>();
    waitUntil([&] { return view->tiles().size() == reminders->dueReminderIds().value().size(); });
    return *view;
  }

  // Reads the same manual clock that the repository gets, so the dates made by addDue() and the
  // repository's idea of "due" agree.
  QDateTime now() const {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now().time_since_epoch())
            .count());
  }

  // Sends the enter event straight to the widget, so the result does not depend on where the real
  // pointer is.
  void hover(QWidget* widget) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(widget, &enter);
  }

  // Picks the events of one type, in the order they came. The pointers lead into objects held by
  // `events`, so they outlive the returned vector.
  template <typename E>
  std::vector<const E*> received() const {
    std::vector<const E*> out;
    for (const auto& event : events)
      if (const auto* typed = event->as<E>()) out.push_back(typed);
    return out;
  }

  lumra::testing::SilentLogger logger;
  QNetworkAccessManager network;
  core::AnalyticsRepository analytics{logger, network, QUrl()};
  lumra::testing::ManualClock clock{std::chrono::system_clock::now()};
  std::unique_ptr<lumra::testing::FakeRemindersDs> storeOwner =
      std::make_unique<lumra::testing::FakeRemindersDs>();
  // Initialised from storeOwner, so it must stay declared after it.
  lumra::testing::FakeRemindersDs* store = storeOwner.get();
  std::unique_ptr<features::RemindersRepository> reminders;
  lumra::testing::FakeParticipants participants;
  std::map<MessengerId, lumra::testing::FakeChatModule*> fakes;
  std::unique_ptr<core::ChatModulesAggregator> aggregator;
  core::AppEventsRepository appEvents;
  std::vector<core::AppEventPtr> events;
  std::unique_ptr<QWidget> window;
  RemindersButton* bell = nullptr;

 private:
  // Declared last and so destroyed first, while the vector its listener writes to still exists.
  core::Subscription _events;
};

// The page behind the bell: counts the keys that reach it.
class KeyCountingPage final : public QWidget {
 public:
  explicit KeyCountingPage(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
  int keys = 0;

 protected:
  // Does not call the base class, which would ignore the event and let it travel on to the parent;
  // each key that arrives is counted and ends here.
  void keyPressEvent(QKeyEvent*) override { ++keys; }
};

// The person's name is whatever others call themselves: the tile shows it as typed.
TEST(ReminderNotificationTileTest, ThePersonsNameShowsLiterally) {
  for (const QString& name : lumra::testing::kMarkupLookalikes) {
    SCOPED_TRACE(name.toStdString());
    ReminderNotificationTile tile(
        {.id = 1, .text = "Call back", .date = QDateTime::currentDateTime()}, name, [] {}, [] {});
    QStringList shown;
    // Every label is read, so the test does not depend on which one carries the name.
    for (const auto* label : tile.findChildren<QLabel*>())
      shown << lumra::testing::shownText(*label);
    EXPECT_TRUE(shown.contains(name)) << shown.join(" | ").toStdString();
  }
}

TEST_F(RemindersPanelTest, EscClosesThePanelWithoutReachingThePageWhichGetsTheKeysBack) {
  addDue(1);
  showBell();
  auto* page = new KeyCountingPage(window.get());
  // Starts at y = 60, below the bell at y = 10, so the page does not cover the button that is
  // clicked.
  page->setGeometry(0, 60, 800, 540);
  page->show();
  window->activateWindow();
  // Key focus works only in an active window, so the page's setFocus() has to wait for this.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  page->setFocus();

  QTest::mouseClick(bell->button(), Qt::LeftButton);
  ASSERT_TRUE(bell->isPanelOpen());
  // Sent to the window, not to the panel: Qt picks the receiver. If the panel let Esc through, the
  // page's count would be 1 below.
  QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
  waitUntil([&] { return !bell->isPanelOpen(); });
  EXPECT_EQ(page->keys, 0);
  EXPECT_TRUE(page->hasFocus());
  QTest::keyClick(window->windowHandle(), Qt::Key_A);
  EXPECT_EQ(page->keys, 1);
}

TEST_F(RemindersPanelTest, AOneLineReminderTakesOneLineAndTheLastTileIsWhollyShown) {
  addDue(3);
  showBell();
  auto& view = openPanel();
  // Tile heights settle with the layout, so pending events are handled before anything is
  // measured.
  testing::pumpEvents();
  for (auto* tile : view.tiles()) {
    for (auto* label : tile->findChildren<QLabel*>()) {
      // Only the reminder's own text is measured; the tile has other labels, such as the name and
      // the time.
      if (!label->text().startsWith("Call back")) continue;
      EXPECT_LT(label->height(), 2 * label->fontMetrics().lineSpacing()) << "wrapped onto more lines";
    }
  }
  auto* last = view.tiles().back();
  // The tile is measured in the viewport's coordinates, where anything below the viewport's height
  // is out of sight.
  const QRect shown = QRect(last->mapTo(view.list()->viewport(), QPoint()), last->size());
  EXPECT_LE(shown.bottom(), view.list()->viewport()->height()) << "cut at the bottom";
}

// The badge is capped while the header is not: 100 due reminders read "99+" on the bell and "100"
// in the panel. With none due, both are blank and the hint takes their place.
TEST_F(RemindersPanelTest, TheBadgeAndHeaderCountTheDueReminders) {
  struct Case {
    int due;
    QString badge;
    QString header;
  };
  for (const Case& c : {Case{0, "", ""}, Case{7, "7", "7"}, Case{100, "99+", "100"}}) {
    SCOPED_TRACE(c.due);
    // Each round needs a fresh store and window, since showBell() used up those of the round
    // before.
    closeBell();
    addDue(c.due);
    auto& button = showBell();
    EXPECT_EQ(button.badgeText(), c.badge);
    auto& view = openPanel();
    // A hidden label may still hold text, so it counts as blank unless it would be visible within
    // the view.
    EXPECT_EQ(view.countLabel()->isVisibleTo(&view) ? view.countLabel()->text() : "", c.header);
    EXPECT_EQ(view.hintLabel()->isVisibleTo(&view), c.due == 0);
    EXPECT_EQ(view.hintLabel()->text(), "Press ⌘R to add a reminder");
    EXPECT_EQ(static_cast<int>(view.tiles().size()), c.due);
  }
}

TEST_F(RemindersPanelTest, DoneRemovesTheTileAndLowersTheBadgeWithThePanelStillOpen) {
  addDue(3);
  // Person 5 is the default of addDue(), so all three tiles belong to Anna.
  participants.notifier.addById(5, core::ParticipantEntity{.id = 5, .displayName = "Anna"});
  showBell();
  auto& view = openPanel();
  // The middle one of three reminders is the middle tile whether the list runs forwards or
  // backwards, so tile 1 and stored[1] are the same reminder.
  auto* tile = view.tiles()[1];
  EXPECT_FALSE(tile->doneButton()->isVisibleTo(tile));
  // The Done button takes the place of the time while the pointer is over the tile, so the tile
  // must be hovered before the button can be used.
  hover(tile);
  ASSERT_TRUE(tile->doneButton()->isVisibleTo(tile));
  EXPECT_FALSE(tile->timeLabel()->isVisibleTo(tile));

  tile->doneButton()->click();

  waitUntil([&] { return view.tiles().size() == 2; });
  EXPECT_EQ(bell->badgeText(), "2");
  EXPECT_TRUE(bell->isPanelOpen());
  EXPECT_TRUE(store->stored[1].isDone);
  EXPECT_EQ(view.tiles()[0]->findChildren<QLabel*>()[0]->text(), "Anna");
}

TEST_F(RemindersPanelTest, PressingOpensThePersonsChatOrAComposeChatOrNothingForAnUnknownPerson) {
  aggregator->init();
  auto* telegram = fakes[MessengerId::telegram];
  auto* whatsapp = fakes[MessengerId::whatsapp];
  // Each fake's participants() is null until its module has started, and the lines below
  // dereference it.
  waitUntil([&] { return telegram->participants() && whatsapp->participants(); });
  const auto chat = whatsapp->makeDialog("ben", "Ben");
  whatsapp->dialogs()->setDialogs({chat});
  // Tells the fake which chat to answer with when asked for one with the same participant. Only
  // Ben gets such a chat, so Anna's tile has to fall back to composing a new one.
  whatsapp->participants()->dialogWithSameParticipants = chat->id();
  waitUntil([&] { return aggregator->dialogs().value()->size() == 1; });

  const core::ParticipantEntity anna{
      .id = 5, .messengerParticipantIds = {telegram->id("anna")}, .displayName = "Anna"};
  const core::ParticipantEntity ben{
      .id = 6, .messengerParticipantIds = {whatsapp->id("ben")}, .displayName = "Ben"};
  participants.notifier.addById(5, anna);
  participants.notifier.addById(6, ben);
  // Added in this order, the three reminders give tiles 0, 1 and 2 for Anna, Ben and an id that
  // the people directory does not know.
  addDue(1, 5);
  addDue(1, 6);
  addDue(1, 9);  // nobody
  showBell();
  auto& view = openPanel();
  const auto tiles = view.tiles();
  EXPECT_EQ(tiles[2]->findChildren<QLabel*>()[0]->text(), "Unknown");

  const auto press = [](QWidget* tile) {
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(4, 4));
  };
  press(tiles[0]);
  waitUntil([&] { return received<core::CreateComposeChat>().size() == 1; });
  // The vector from received() is gone after this statement, but the reference stays valid because
  // it leads into an event that `events` keeps.
  const auto& compose = received<core::CreateComposeChat>()[0]->participants;
  ASSERT_TRUE(compose && compose->size() == 1);
  EXPECT_EQ(compose->front().id, 5);

  press(tiles[1]);
  waitUntil([&] { return received<core::FocusChat>().size() == 1; });
  EXPECT_EQ(received<core::FocusChat>()[0]->dialogId, chat->id());

  press(tiles[2]);
  // There is no event to wait for, so a short run of the event loop gives an unwanted one the
  // chance to show up.
  lumra::testing::pumpEvents(std::chrono::milliseconds(20));
  // One compose event for Anna and one focus event for Ben; the third press added nothing.
  EXPECT_EQ(events.size(), 2u);
  EXPECT_TRUE(bell->isPanelOpen());
}

}  // namespace
}  // namespace lumra::inbox::test
