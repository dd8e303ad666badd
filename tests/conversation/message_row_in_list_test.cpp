#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/menu/message_menu_button.h"
#include "conversation/messages/message_text.h"
#include "conversation/messages/unified_message_widget.h"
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
  MessageRowInListTest() { column->setContentsMargins(0, 0, 0, 0); }

  // Three rows of the same message; the top one is looked at, so a menu has room below it.
  void open(QString message, int width = 700) {
    window.resize(width, 600);
    list = new MessageListView(
        [this, message](const QString&) {
          return new UnifiedMessageWidget(
              services, popovers,
              UnifiedMessage{.messageId = fixture.telegram->id("m1"),
                             .sender = core::MessageMyProfileSender{},
                             .date = QDateTime(QDate(2026, 3, 1), QTime(15, 7)),
                             .messageText = message,
                             .onReply = [this] { ++replies; }});
        },
        &window);
    column->addWidget(list);
    list->setItems({{"m3"}, {"m2"}, {"m1"}});
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    waitUntil([&] { return list->rowOf("m1") && list->rowOf("m1")->isVisible(); });
    row = static_cast<UnifiedMessageWidget*>(list->rowOf("m1"));
    text = row->findChild<MessageText*>();
    ASSERT_TRUE(text);
  }
  // A point of the text, in the window.
  QPoint onText(int x) const { return text->mapTo(&window, QPoint(x, text->height() / 2)); }
  // A point of the row beside its text and time, in the window.
  QPoint onEmptySpace() const { return row->mapTo(&window, QPoint(row->width() / 2, 6)); }
  bool menuOpen() const { return row->menuButton().isMenuOpen().value(); }
  static bool anyMenuShown() {
    if (QApplication::activePopupWidget()) return true;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (qobject_cast<QMenu*>(widget) && widget->isVisible()) return true;
    return false;
  }

  MessagePopoverController popovers;
  QWidget window;
  QVBoxLayout* column = new QVBoxLayout(&window);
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
    testing::pumpEvents(std::chrono::milliseconds(MessageListView::kLongPressMs + 100));
    EXPECT_FALSE(menuOpen());
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, place);
    waitUntil([&] { return menuOpen(); });
    EXPECT_TRUE(row->isHighlighted());
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, place);
    EXPECT_TRUE(menuOpen());
    row->menuButton().closeMenu();
  }
}

TEST_F(MessageRowInListTest, ALinkPressOpensItAndADoubleClickOnTheTextReplies) {
  open("see example.com");
  const int link = text->fontMetrics().horizontalAdvance("see exam");
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, onText(link));
  EXPECT_EQ(opener.openedUrls(), QList<QUrl>{QUrl("http://example.com")});
  EXPECT_EQ(replies, 0);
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
    const int margin = core::ui::PopoverPanel::shadowMargin();
    const QRect surface(panel->mapTo(&window, QPoint(margin, margin)),
                        panel->size() - QSize(2 * margin, 2 * margin));
    EXPECT_EQ(surface.right() + 1, press.x());
    EXPECT_EQ(surface.top(), press.y() - 20);
    QTest::mouseRelease(window.windowHandle(), Qt::RightButton, {}, press);
    popovers.close();
    delete list;
  }
}

}  // namespace
}  // namespace lumra::conversation
