/*
 * Checks message rows on their own, placed straight into a window without a message list, so
 * events go to a chosen widget or its methods are called directly. `message` makes a plain message
 * that a test alters before `row` turns it into a widget. Highlights reach the rows as app events,
 * and the events sent by names and avatars are recorded. Tests change the user, the directory or
 * the reaction options while widgets exist, and run the event loop where the effect comes later.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include "conversation/message_list/long_press_event.h"
#include "conversation/messages/author/message_author_avatar.h"
#include "conversation/messages/author/message_author_title.h"
#include "conversation/messages/menu/message_menu_button.h"
#include "conversation/messages/menu/message_menu_popup.h"
#include "conversation/messages/message_content.h"
#include "conversation/messages/message_layout.h"
#include "conversation/messages/message_text.h"
#include "conversation/messages/unified_message_widget.h"
#include "core/completer.h"
#include "row_services_fixture.h"

namespace lumra::conversation {
namespace {

using core::MessengerId;
using namespace std::chrono_literals;
using testing::waitUntil;

class MessageRowTest : public ::testing::Test, public testing::RowServicesFixture {
 protected:
  // The window is shown before it has rows, so that rows added later become visible and get
  // painted.
  MessageRowTest() {
    window.resize(800, 600);
    window.show();
  }

  // `std::nullopt` stands for a message without a text, which copying treats differently from an
  // empty one. The id is the same on each call, so two rows made from it both answer to m1 unless
  // a test changes one.
  UnifiedMessage message(std::optional<QString> text = QString("hello")) {
    return UnifiedMessage{
        .messageId = fixture.telegram->id("m1"),
        .sender = core::MessageMyProfileSender{},
        .date = QDateTime(QDate(2026, 3, 1), QTime(15, 7)),
        .messageText = std::move(text),
        .onReply = [this] { ++replies; },
    };
  }
  // The window owns the row. No layout places it, so its geometry is set by hand, and a second row
  // lies exactly over the first until it is moved.
  UnifiedMessageWidget& row(UnifiedMessage message) {
    auto* widget = new UnifiedMessageWidget(services, popovers, std::move(message), &window);
    widget->setGeometry(0, 0, 800, 200);
    widget->show();
    // Places the children now and not on a later pass of the event loop, so tests can read
    // positions and aim clicks straight away.
    widget->layout()->activate();
    return *widget;
  }
  core::MessageParticipantSender person(const QString& account, const QString& dialog = "chat") {
    return {fixture.whatsapp->id(account), fixture.whatsapp->id(dialog)};
  }

  testing::EventRecorder events{fixture.appEvents};
  // Declared before `window`, so it is destroyed after the rows the window owns, which were given
  // this controller.
  MessagePopoverController popovers;
  QWidget window;
  int replies = 0;
};

TEST_F(MessageRowTest, AnEmptyTextDrawsNoTextViewButSpacesDo) {
  const struct {
    std::optional<QString> text;
    bool drawn;
  } cases[] = {{std::nullopt, false}, {"", false}, {"   ", true}, {"hi", true}};
  for (const auto& c : cases) {
    MessageContent content(c.text, nullptr, opener);
    EXPECT_EQ(content.text() != nullptr, c.drawn) << c.text.value_or("<none>").toStdString();
  }
  auto& empty = row(message(std::nullopt));
  EXPECT_TRUE(empty.findChild<MessageAuthorAvatar*>());
  EXPECT_TRUE(empty.findChild<MessageAuthorTitle*>());
  EXPECT_EQ(empty.findChild<QLabel*>(QString(), Qt::FindChildrenRecursively) != nullptr, true);
  EXPECT_FALSE(empty.findChild<MessageText*>());
}

TEST_F(MessageRowTest, CopyPutsTheTextEvenEmptyOnTheClipboardAndNothingWithoutOne) {
  // A marker: if copying a message without a text wrote anything, even an empty string, "before"
  // would be gone.
  QGuiApplication::clipboard()->setText("before");
  row(message(std::nullopt)).onCopyPressed();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "before");
  row(message("")).onCopyPressed();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "");
}

TEST_F(MessageRowTest, ADoubleClickOnTheTextOrOnEmptySpaceRepliesAndADragSelects) {
  auto& r = row(message("hello world"));
  auto* text = r.findChild<MessageText*>();
  ASSERT_TRUE(text);
  const int middle = text->height() / 2;

  // Delivered where a real click lands: the text, then the bare inset in the row's corner.
  QTest::mouseDClick(text, Qt::LeftButton, {}, QPoint(3, middle));
  EXPECT_EQ(replies, 1);
  // A double click in a text view usually selects the word under it; here it replies and may not
  // leave a selection behind.
  EXPECT_FALSE(text->hasSelectedText());
  // childAt gives the deepest child at the point, the widget a real click would reach. The point
  // is then mapped into that child, since QTest expects local coordinates.
  QWidget* bare = r.childAt(r.width() - 3, 1);
  ASSERT_TRUE(bare);
  QTest::mouseDClick(bare, Qt::LeftButton, {}, bare->mapFrom(&r, QPoint(r.width() - 3, 1)));
  EXPECT_EQ(replies, 2);
  EXPECT_FALSE(r.menuButton().isMenuOpen().value());

  // Dragging from the first pixel to the last covers the whole text, and the reply count stays at
  // the 2 reached by the double clicks.
  QTest::mousePress(text, Qt::LeftButton, {}, QPoint(1, middle));
  QTest::mouseMove(text, QPoint(text->width() - 1, middle));
  QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(text->width() - 1, middle));
  EXPECT_EQ(text->selectedText(), "hello world");
  EXPECT_EQ(replies, 2);
}

TEST_F(MessageRowTest, LaterMessagesOfARunShowABlankForTheAvatarAndSitFurtherApart) {
  auto first = message();
  auto later = message();
  // The only difference between the two messages, so the blank, the absent title and the 4 extra
  // pixels of bottom margin all come from it.
  later.showProfileInfo = false;
  auto& head = row(first);
  auto& next = row(later);
  EXPECT_FALSE(head.messageLayout().avatarBlank());
  ASSERT_TRUE(next.messageLayout().avatarBlank());
  EXPECT_EQ(next.messageLayout().avatarBlank()->width(), MessageLayout::kAvatarSize);
  EXPECT_FALSE(next.findChild<MessageAuthorTitle*>());
  EXPECT_EQ(next.layout()->contentsMargins().bottom() - head.layout()->contentsMargins().bottom(), 4);
}

TEST_F(MessageRowTest, ANameOverAttachmentsHasTwiceTheGap) {
  auto gapUnderName = [this](bool attachments) {
    auto m = message();
    if (attachments) m.attachmentsBuilder = [](const MessageRowContext& c) {
      auto* box = new QWidget(c.parent);
      box->setFixedSize(100, 50);
      return box;
    };
    auto& r = row(m);
    auto* title = r.findChild<MessageAuthorTitle*>();
    auto* content = r.findChild<MessageContent*>();
    // QRect::bottom() is the last row inside, hence the extra 1. A title from 0 with height 20 has
    // bottom 19; content starting at 24 gives 24 - 19 - 1 = 4. The result is a gap only while both
    // widgets have the same parent.
    return content->geometry().top() - title->geometry().bottom() - 1;
  };
  EXPECT_EQ(gapUnderName(false), 4);
  EXPECT_EQ(gapUnderName(true), 8);
}

TEST_F(MessageRowTest, HighlightLightsOnlyItsOwnRowForOneSecondPerCycle) {
  auto& lit = row(message());
  std::vector<std::pair<bool, qint64>> changes;
  QElapsedTimer clock;
  // The row is highlighted again as soon as it lights: inside its cycle however slow the
  // machine, where a timer of the test's own could fire after the cycle ended.
  auto subscription = lit.theme().listen([&](const CurrentMessageTheme& t) {
    changes.emplace_back(t.isHighlighted, clock.elapsed());
    // Only the first change sends again; without this condition later changes would send further
    // highlights and the cycles would not come to an end.
    if (changes.size() == 1)
      fixture.appEvents.sendEvent(core::HighlightMessage(fixture.telegram->id("m1")));
  });
  // Started once the listener is in place and before the first highlight, so the recorded times
  // count from a running clock.
  clock.start();
  fixture.appEvents.sendEvent(core::HighlightMessage(fixture.telegram->id("other")));
  fixture.appEvents.sendEvent(core::HighlightMessage(fixture.telegram->id("m1")));
  waitUntil([&] { return changes.size() >= 2; });
  testing::pumpEvents(700ms);  // the second cycle ends without another change
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_TRUE(changes[0].first);
  EXPECT_FALSE(changes[1].first);
  // The floor is 50 ms under a second, the 5% by which Qt's coarse timers may be early. There is
  // no upper limit, because a busy machine can only make the change later.
  EXPECT_GE(changes[1].second - changes[0].second, 950);
}

// Counts the paints of one widget.
class PaintCounter final : public QObject {
 public:
  // The filter sees events sent to this widget itself, not those of its children, so a child
  // painting alone does not count.
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // Returning true would swallow the event, and the watched widget would no longer paint.
    return false;
  }
};

TEST_F(MessageRowTest, AHighlightRepaintsOnlyItsRow) {
  // A loaded profile: a name still loading shimmers, repainting both rows on its own.
  user.setData(core::UserEntity{.id = "u", .displayName = "Ada Lovelace"});
  auto other = message();
  // With an id of its own this row is not addressed by the highlight below.
  other.messageId = fixture.telegram->id("m2");
  auto& lit = row(message());
  auto& quiet = row(other);
  // Both rows are 200 high, so this one now sits right under the other. Overlapping widgets could
  // repaint together and spoil the count.
  quiet.move(0, 200);
  PaintCounter litPaints(lit), quietPaints(quiet);
  // The first layout passes paint each row a few times; count from when both are still.
  waitUntil([&] { return litPaints.paints > 0 && quietPaints.paints > 0; });
  // Runs until 150 ms pass without a paint. Starting from -1 forces a first round: with 5 paints
  // so far `before` becomes 5; if the total has then grown to 7 it goes round again, and it stops
  // when 7 stays 7.
  for (int before = -1; before != litPaints.paints + quietPaints.paints;) {
    before = litPaints.paints + quietPaints.paints;
    testing::pumpEvents(150ms);
  }
  litPaints.paints = quietPaints.paints = 0;
  fixture.appEvents.sendEvent(core::HighlightMessage(fixture.telegram->id("m1")));
  // Waiting for a paint of the lit row, not just its state, shows that the repaint has happened;
  // otherwise a count of 0 for the other row would prove nothing.
  waitUntil([&] { return lit.isHighlighted() && litPaints.paints > 0; });
  testing::pumpEvents(200ms);
  EXPECT_EQ(quietPaints.paints, 0);
}

TEST_F(MessageRowTest, TheMenuLightsTheRowRunsAnActionOnceAndASecondPressCloses) {
  auto& r = row(message());
  auto& menu = r.menuButton();
  menu.showPopoverMenu(QPoint(100, 20));
  EXPECT_TRUE(menu.isMenuOpen().value());
  EXPECT_TRUE(r.isHighlighted());
  // The same call opens and closes: with the menu open it shuts it and puts out the row's light.
  menu.showPopoverMenu(QPoint(100, 20));
  EXPECT_FALSE(menu.isMenuOpen().value());
  EXPECT_FALSE(r.isHighlighted());

  menu.showPopoverMenu(QPoint(100, 20));
  auto* popup = popovers.current()->findChild<MessageMenuPopup*>();
  ASSERT_TRUE(popup);
  EXPECT_FALSE(popup->reactionBar());  // no options
  auto buttons = popup->actionCard()->findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 2);
  EXPECT_EQ(buttons[0]->accessibleName(), "Reply");
  EXPECT_EQ(buttons[1]->accessibleName(), "Copy");
  // The click also closes the menu, so `popup` and `buttons` are not used after it.
  buttons[0]->click();
  EXPECT_EQ(replies, 1);
  EXPECT_FALSE(menu.isMenuOpen().value());
  EXPECT_FALSE(r.isHighlighted());
}

// The message list owns left presses (its selection) and hands the row a long press.
TEST_F(MessageRowTest, TheMenuLeavesLeftPressesToTheListAndOpensOnTheLongPressItHandsOn) {
  auto& r = row(message());
  auto& menu = r.menuButton();
  // Built and sent by hand so that its accepted flag can be read afterwards. Qt passes a press
  // that a widget does not accept on to its parent, which is how a list around the row gets it.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), menu.mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&menu, &press);
  EXPECT_FALSE(press.isAccepted());
  EXPECT_FALSE(menu.isMenuOpen().value());
  LongPressEvent held(QPoint(5, 5));
  QCoreApplication::sendEvent(&menu, &held);
  EXPECT_TRUE(held.isAccepted());
  EXPECT_TRUE(menu.isMenuOpen().value());
  EXPECT_TRUE(r.isHighlighted());
}

TEST_F(MessageRowTest, APressOutsideClosesTheMenuAndItsHighlight) {
  auto& r = row(message());
  r.menuButton().showPopoverMenu(QPoint(10, 10));
  // The popover itself is clicked, 10 pixels from the far corner of an 800 by 600 window and so
  // well clear of a menu opened near the top left.
  QTest::mouseClick(popovers.current(), Qt::LeftButton, {}, QPoint(790, 590));
  waitUntil([&] { return !r.isHighlighted(); });
  EXPECT_FALSE(r.menuButton().isMenuOpen().value());
}

// A coroutine keeps its by-value parameters in its own frame, so the completer is still there when
// it resumes. The copy shares its state with the test's original, whose `complete` ends the wait.
QCoro::Task<std::vector<QString>> later(core::Completer<std::vector<QString>> options) {
  auto arrival = options.wait();
  co_return co_await arrival;
}

TEST_F(MessageRowTest, ReactionsLoadingWhenTheMenuOpensAppearInPlace) {
  core::Completer<std::vector<QString>> options;
  QStringList picked;
  // `picked` and `options` are captured by reference, so both must exist for as long as the menu
  // may call these functions.
  ReactionMenuDependency<QString> dependency{
      .isSelected = [](const QString& o) { return o == "❤️"; },
      .onSelected = [&](const QString& o) { picked << o; },
      .options = [&] { return later(options); },
      .iconBuilder = [](QWidget* parent, const QString& o, int) { return new QLabel(o, parent); },
  };
  auto m = message();
  m.reactions = dependency.loader();
  auto& r = row(m);
  r.menuButton().showPopoverMenu(QPoint(100, 20));
  auto* popup = popovers.current()->findChild<MessageMenuPopup*>();
  EXPECT_FALSE(popup->reactionBar());
  // Completed only after the menu is open without a bar, so the bar has to be added to the popup
  // already on screen.
  options.complete({"👍", "❤️", "😂", "😮", "😢", "🙏", "🎉", "🔥"});
  waitUntil([&] { return popup->reactionBar() != nullptr; });
  EXPECT_EQ(popup->reactionBar()->width(), MessageMenuPopup::kBarWidth);
  auto buttons = popup->reactionBar()->findChildren<QAbstractButton*>();
  ASSERT_EQ(buttons.size(), 8);  // 8 × 32 do not fit into 240: the bar scrolls
  // The buttons keep the order of the options: index 2, counted from 0, is the third one, and
  // picking it closes the menu as an action does.
  buttons[2]->click();
  EXPECT_EQ(picked, QStringList({"😂"}));
  EXPECT_FALSE(r.isHighlighted());
}

TEST_F(MessageRowTest, TheUsersOwnMessagesShowTheProfileNameOrMeBeforeItLoads) {
  MessageAuthorTitle title(services, core::MessageMyProfileSender{}, true);
  EXPECT_EQ(title.shownText(), "Loading...");  // the profile's first load
  // A load that ends without a profile differs from one still running: the first gives "Me", the
  // second "Loading...". The title follows both changes at once, with no event loop in between.
  user.setData(std::nullopt);
  EXPECT_EQ(title.shownText(), "Me");
  user.setData(core::UserEntity{.id = "u", .displayName = "Ada Lovelace"});
  EXPECT_EQ(title.shownText(), "Ada Lovelace");
  EXPECT_FALSE(title.isPressable());
}

TEST_F(MessageRowTest, APersonInTheDirectoryIsNamedAtOnceAnotherOnceFound) {
  fixture.participants.accounts.emplace(fixture.whatsapp->id("ann"), 7);
  fixture.addPerson(7, "Ann Berg");
  MessageAuthorTitle known(services, person("ann"), false);
  EXPECT_EQ(known.shownText(), "Ann Berg");

  // Bob's account leads to person 8 through the messenger's own lookup, not through `accounts` as
  // Ann's does, and the person is added only after the title exists. The title is therefore empty
  // at first and fills in later.
  fixture.whatsapp->participants()->personByAccount[fixture.whatsapp->id("bob").value()] = 8;
  MessageAuthorTitle found(services, person("bob"), false);
  EXPECT_EQ(found.shownText(), "");
  fixture.addPerson(8, "Bob Reed");
  waitUntil([&] { return found.shownText() == "Bob Reed"; });
}

TEST_F(MessageRowTest, TheNameOpensThePersonOnlyInGroupsTheAvatarInBoth) {
  fixture.participants.accounts.emplace(fixture.whatsapp->id("ann"), 7);
  fixture.addPerson(7, "Ann Berg");
  MessageAuthorTitle personal(services, person("ann"), false);
  MessageAuthorTitle group(services, person("ann"), true);
  MessageAuthorAvatar avatar(services, person("ann"));
  MessageAuthorAvatar stranger(services, person("nobody"));
  // The two that should send nothing are pressed first, so an event from either would be among
  // those recorded and raise the count above 2.
  personal.press();
  stranger.press();
  group.press();
  avatar.press();
  events.waitFor(2);
  // `waitFor` can return as soon as two events are there; running the loop once more lets a
  // surplus one arrive before the count.
  testing::pumpEvents();
  ASSERT_EQ(events.received.size(), 2u);
  for (const auto& event : events.received)
    EXPECT_EQ(event->as<core::SelectParticipantToShowInPanel>()->participantId, 7);
  EXPECT_FALSE(MessageAuthorAvatar(services, core::MessageMyProfileSender{}).isPressable());
}

TEST_F(MessageRowTest, AChatAuthorTheAggregatorCannotFindStaysLoading) {
  MessageAuthorTitle title(services, core::MessageChatSender{core::TelegramObjectId(42)}, true);
  // That nothing changes can only be shown by letting time pass: the lookup gets 100 ms to end,
  // and the title must still be loading afterwards.
  testing::pumpEvents(100ms);
  EXPECT_TRUE(title.isLoading());
}

}  // namespace
}  // namespace lumra::conversation
