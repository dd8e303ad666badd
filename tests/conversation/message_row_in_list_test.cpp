/*
 * Drives message rows inside a message list in a shown window, with mouse events sent to the
 * native window so that Qt itself finds the widget under the point. Tests call `open` to build the
 * list, then aim with helpers that turn positions in a row into window coordinates. Effects are
 * read from the menu button, the url opener, the reply counter and the recorded app events. A test
 * that opens several lists deletes the old one before the next `open`, since they go into the same
 * column.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "conversation/attachments/file_image_attachment.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/author/message_author_avatar.h"
#include "conversation/messages/author/message_author_title.h"
#include "conversation/messages/menu/message_menu_button.h"
#include "conversation/messages/message_text.h"
#include "conversation/messages/unified_message_widget.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "core/ui/overlay.h"
#include "core/ui/popover.h"
#include "row_services_fixture.h"

namespace lumra::conversation {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// Message rows in a message list filling a window, as a chat view shows them; pointer events
// go through the window.
class MessageRowInListTest : public ::testing::Test, public testing::RowServicesFixture {
 protected:
  // With no margins the list is as wide as the window, so the width given to `open` is the width
  // the list gets.
  MessageRowInListTest() { column->setContentsMargins(0, 0, 0, 0); }

  // Three rows of the same message; the top one is looked at, so a menu has room below it.
  // `shape` adds to the top row's message what it is to show besides its text.
  void open(QString message, int width = 700, std::function<void(UnifiedMessage&)> shape = {}) {
    window.resize(width, 600);
    // The builder copies `message` and `shape`, because rows are built after the list's
    // constructor has returned and a reference to these parameters could outlive them.
    list = new MessageListView(
        [this, message, shape](const QString& key) {
          // The rows share the message id m1 whatever their key, so a row has to be looked up by
          // key and not by id.
          UnifiedMessage shown{.messageId = fixture.telegram->id("m1"),
                               .sender = core::MessageMyProfileSender{},
                               .date = QDateTime(QDate(2026, 3, 1), QTime(15, 7)),
                               .messageText = message,
                               .onReply = [this] { ++replies; }};
          // `shape` is empty by default, and calling an empty std::function throws, hence the
          // check.
          if (key == "m1" && shape) shape(shown);
          return new UnifiedMessageWidget(services, popovers, std::move(shown));
        },
        &window);
    column->addWidget(list);
    list->setItems({{"m3"}, {"m2"}, {"m1"}});
    window.show();
    // A failed ASSERT returns from the function it stands in, which is why `open` returns void; it
    // ends `open` but not the test that called it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // An exposed window does not yet mean a built row, and points mapped from a row that is not in
    // place would land elsewhere.
    waitUntil([&] { return list->rowOf("m1") && list->rowOf("m1")->isVisible(); });
    // The cast relies on the builder above making nothing but UnifiedMessageWidget rows.
    row = static_cast<UnifiedMessageWidget*>(list->rowOf("m1"));
    text = row->findChild<MessageText*>();
    ASSERT_TRUE(text);
  }
  // A point of the text, in the window.
  QPoint onText(int x) const { return text->mapTo(&window, QPoint(x, text->height() / 2)); }
  // A point of the row beside its text and time, in the window.
  QPoint onEmptySpace() const { return row->mapTo(&window, QPoint(row->width() / 2, 6)); }
  bool menuOpen() const { return row->menuButton().isMenuOpen().value(); }
  // The middle of the row's part, in the window.
  template <typename Part>
  QPoint centreOf() const {
    // The row must hold such a part, as the result is used without a null check; with several, the
    // first one found counts.
    const auto* part = row->findChild<Part*>();
    return part->mapTo(&window, part->rect().center());
  }
  // Counts since the fixture was made, as the recorder is not cleared between cases. Callers
  // compare with a count taken before the press.
  template <typename Event>
  int received() const {
    return int(std::ranges::count_if(
        events.received, [](const auto& event) { return event->template as<Event>(); }));
  }
  // The row's own menu is a panel inside the window, neither a popup window nor a QMenu, so it
  // does not count here. The loop also finds a visible QMenu that is not the active popup.
  static bool anyMenuShown() {
    if (QApplication::activePopupWidget()) return true;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMenu*>(widget) && widget->isVisible()) return true;
    return false;
  }

  testing::EventRecorder events{fixture.appEvents};
  // Members are destroyed in reverse order, so `window` deletes its rows while the popover
  // controller they were given still exists. Keep it declared before `window`.
  MessagePopoverController popovers;
  QWidget window;
  QVBoxLayout* column = new QVBoxLayout(&window);
  // Set by `open`. `row` and `text` live inside the list and dangle once it is deleted, until the
  // next `open` sets them again.
  MessageListView* list = nullptr;
  UnifiedMessageWidget* row = nullptr;
  MessageText* text = nullptr;
  int replies = 0;
};

TEST_F(MessageRowInListTest, ARightPressOnTheTextOpensTheRowsMenuAndNoOtherPopup) {
  struct Case {
    const char* name;
    QString text;
    // Where the press lands in the text, from its left edge.
    int x;
  };
  const Case cases[] = {{"plain text", "plain words only", 8}, {"a link", "example.com", 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.text);
    QTest::mousePress(window.windowHandle(), Qt::RightButton, {}, onText(c.x));
    QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, onText(c.x));
    EXPECT_TRUE(menuOpen());
    EXPECT_FALSE(anyMenuShown());
    EXPECT_TRUE(opener.openedUrls().isEmpty());
    // The menu is closed while its row still exists; then the list goes, or the next `open` would
    // put a second one beside it in the column.
    popovers.close();
    delete list;
  }
}

TEST_F(MessageRowInListTest, ALongPressOnTheTextOrBesideItOpensTheMenuAndAShortOneDoesNot) {
  open("a message to hold on");
  const std::pair<const char*, QPoint> places[] = {{"text", onText(10)},
                                                   {"empty space", onEmptySpace()}};
  for (const auto& [name, place] : places) {
    SCOPED_TRACE(name);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, place);
    // Waiting 100 ms past the hold time shows that the release ended the hold: a menu opening late
    // would be caught here.
    testing::pumpEvents(std::chrono::milliseconds(MessageListView::kLongPressMs + 100));
    EXPECT_FALSE(menuOpen());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, place);
    // No release is sent yet, so the button stays down while the wait runs the event loop and the
    // hold time passes.
    waitUntil([&] { return menuOpen(); });
    EXPECT_TRUE(row->isHighlighted());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, place);
    EXPECT_TRUE(menuOpen());
    // The next place starts by expecting a closed menu, so this one may not stay open.
    row->menuButton().closeMenu();
  }
}

TEST_F(MessageRowInListTest, ALinkPressOpensItAndADoubleClickOnTheTextReplies) {
  open("see example.com");
  // The width of "see exam" is an x inside the link: "see " comes before it and "ple.com" follows
  // the point.
  const int link = text->fontMetrics().horizontalAdvance("see exam");
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onText(link));
  EXPECT_EQ(opener.openedUrls(), QList<QUrl>{QUrl("http://example.com")});
  EXPECT_EQ(replies, 0);
  // At x 5 the point is in "see", ahead of the link, so the double click counts as one on plain
  // text.
  QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, onText(5));
  EXPECT_EQ(replies, 1);
  EXPECT_FALSE(menuOpen());
}

// The menu's right edge stands at the press and its top 20 above it, however wide the row.
TEST_F(MessageRowInListTest, TheMenuOpensAtThePressInANarrowAndAWideRow) {
  for (const int width : {360, 1200}) {
    SCOPED_TRACE(width);
    open("a message", width);
    const QPoint press(width - 40, onEmptySpace().y() + 10);
    QTest::mousePress(window.windowHandle(), Qt::RightButton, {}, press);
    ASSERT_TRUE(menuOpen());
    const QWidget* panel = popovers.current()->panel();
    // The panel's size includes the shadow on all sides; the menu's visible surface is what
    // remains once the margin is taken off twice in width and height.
    const int margin = core::ui::PopoverPanel::shadowMargin();
    const QRect surface(panel->mapTo(&window, QPoint(margin, margin)),
                        panel->size() - QSize(2 * margin, 2 * margin));
    // QRect::right() is the last column inside, one less than the edge. In the 360 wide row the
    // press is at 320, so right() has to be 319.
    EXPECT_EQ(surface.right() + 1, press.x());
    EXPECT_EQ(surface.top(), press.y() - 20);
    QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, press);
    popovers.close();
    delete list;
  }
}

// A press is one gesture with one action: held, it opens the menu and its release does nothing
// in the part pressed; clicked, the part acts and no menu follows when the hold time is up.
TEST_F(MessageRowInListTest, APressedPartActsOnAClickOnlyAndAHeldPressOpensOnlyTheMenu) {
  testing::TempDir dir;
  const QString picture = dir.file("p.png");
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  ASSERT_TRUE(image.save(picture));
  // Ann has to be known as person 7 before the presses, since the avatar and the name send their
  // event for a person found in the directory.
  fixture.participants.accounts.emplace(fixture.whatsapp->id("ann"), 7);
  fixture.addPerson(7, "Ann Berg");
  const core::MessageParticipantSender ann{fixture.whatsapp->id("ann"),
                                           fixture.whatsapp->id("chat")};
  const auto focused = [this] { return received<core::FocusMessage>(); };
  const auto shownPeople = [this] { return received<core::SelectParticipantToShowInPanel>(); };
  // `place` and `acted` are functions because the row and its parts exist only after `open`;
  // `shape` runs earlier, while the message is being built.
  struct Case {
    const char* name;
    QString text;
    std::function<void(UnifiedMessage&)> shape;
    // The point pressed, in the window.
    std::function<QPoint()> place;
    std::function<int()> acted;
  };
  const Case cases[] = {
      {"a link", "see example.com", [](UnifiedMessage&) {},
       [this] { return onText(text->fontMetrics().horizontalAdvance("see exam")); },
       [this] { return int(opener.openedUrls().size()); }},
      {"a quote", "a reply",
       [this](UnifiedMessage& message) {
         message.replyBuilder = [this](const MessageRowContext& context) {
           return new UnifiedRepliedMessageWidget(services, fixture.telegram->id("m7"), "quoted",
                                                  core::MessageNameSender{"Bo"}, nullptr,
                                                  &context.theme, context.parent);
         };
       },
       [this] { return centreOf<UnifiedRepliedMessageWidget>(); }, focused},
      {"an avatar", "hello", [ann](UnifiedMessage& message) { message.sender = ann; },
       [this] { return centreOf<MessageAuthorAvatar>(); }, shownPeople},
      {"a group author's name", "hello",
       [ann](UnifiedMessage& message) {
         // The name of another person reacts to a press only in a group, so both fields are
         // needed; the avatar case does without `messageInGroup`.
         message.sender = ann;
         message.messageInGroup = true;
       },
       [this] { return centreOf<MessageAuthorTitle>(); }, shownPeople},
      {"a picture", "look",
       [picture](UnifiedMessage& message) {
         message.attachmentsBuilder = [picture](const MessageRowContext& context) {
           return new FileImageAttachment(picture, {}, context.parent);
         };
       },
       [this] { return centreOf<FileImageAttachment>(); },
       [this] {
         // Only overlays that hold a picture view are counted, so another kind of overlay does not
         // pass for an opened picture.
         const auto overlays = window.findChildren<core::ui::OverlayEntry*>();
         return int(std::ranges::count_if(overlays, [](const auto* overlay) {
           return overlay->template findChild<PictureView*>();
         }));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    open(c.text, 700, c.shape);
    // The picture may still be loading when the row is visible; the point is taken once it is
    // shown, so the press meets the finished picture.
    if (auto* shown = row->findChild<FileImageAttachment*>())
      waitUntil([shown] { return shown->state() == PictureView::State::shown; });
    const QPoint place = c.place();
    // The counts run on from case to case. The avatar case raises the number of shown people from
    // 0 to 1, so the name case starts at 1 and has to end at 2.
    const int before = c.acted();

    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, place);
    waitUntil([&] { return menuOpen(); });
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, place);
    // Gives an action wrongly set off by the release time to arrive before the count is compared.
    testing::pumpEvents(std::chrono::milliseconds(100));
    EXPECT_EQ(c.acted(), before) << "after a held press";
    row->menuButton().closeMenu();

    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, place);
    waitUntil([&] { return c.acted() != before; });
    // Outlasts the hold time by 200 ms, so that both a late menu and a second action from the same
    // click would show up below.
    testing::pumpEvents(std::chrono::milliseconds(MessageListView::kLongPressMs + 200));
    EXPECT_EQ(c.acted(), before + 1);
    EXPECT_FALSE(menuOpen()) << "after a click";

    // An opened picture would otherwise lie over the window and take the presses of a following
    // case.
    qDeleteAll(window.findChildren<core::ui::OverlayEntry*>());
    delete list;
  }
}

}  // namespace
}  // namespace lumra::conversation
