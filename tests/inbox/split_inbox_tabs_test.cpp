/*
 * Checks the split inbox tabs as places to drop a chat: preview while hovering, return on leaving,
 * and membership after a drop. SetUp() brings the page to one known state, with "Work" holding one
 * chat, "Clients" empty and the Groups tab selected. The drag() helpers then send single drag
 * events to a tab's widget, usually in the order enter, move, then leave or drop. The selected tab
 * and the listed rows show what the page made of them.
 */
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QPointer>

#include "chats_page_fixture.h"
#include "inbox/chats/tab_bar/split_inbox_menu_item.h"

namespace lumra::inbox::test {
namespace {

// The tab bar as a drop target, driven with the events a drag of a chat row delivers (a real
// drag runs its own event loop).
class SplitInboxTabsTest : public ChatsPageFixture {
 protected:
  // Adding a chat to "Work" also selects that tab and focuses the chat, a little later. SetUp()
  // waits for this before it clears the focus and picks Groups; otherwise the late selection could
  // replace the one a test relies on.
  void SetUp() override {
    seed(*telegram, 2, 3);
    showPage();
    work = await(splitInboxes->createSplitInbox("Work"));
    clients = await(splitInboxes->createSplitInbox("Clients"));
    await(splitInboxes->addChatToSplitInbox(work, dialog("group2")));
    waitUntil([&] { return item(ChatsTabFilterSplitInbox{clients}) != nullptr; });
    // The store announced the new member: its split inbox is selected and the chat focused.
    waitUntil(
        [&] { return selected() == ChatsTabFilter(ChatsTabFilterSplitInbox{work}) && focused(); });
    state().focusing().focusIndex(std::nullopt);
    select(ChatsTabFilterGroups{});
  }

  // Gives null for a chat the messenger does not list, so callers must pass a seeded name.
  DialogPtr dialog(const QString& native) {
    for (const auto& d : *aggregator->dialogs().value())
      if (d->id() == telegram->id(native)) return d;
    return nullptr;
  }
  // Null until the tab has been built, which is why SetUp() waits for the tab of "Clients".
  TabMenuItem* item(const ChatsTabFilter& filter) { return view->tabBar().itemOf(filter); }
  QStringList rowIds() {
    QStringList ids;
    for (const auto& row : rows()) ids << row->id().value();
    return ids;
  }

  // Delivers one drag event carrying `dialog` to the tab; answers whether the tab took it.
  bool drag(QEvent::Type type, const ChatsTabFilter& tab, const DialogPtr& dragged) {
    // A local is enough: sendEvent() returns only after the tab has handled the event, so the data
    // is not needed afterwards.
    DialogMimeData data(dragged);
    return drag(type, tab, data);
  }
  // Sends the event to the centre of the tab without a real drag. A leave has no acceptance to
  // report, so it answers true whatever the tab did.
  bool drag(QEvent::Type type, const ChatsTabFilter& tab, const QMimeData& data) {
    QWidget* target = item(tab);
    const QPointF centre = QRectF(target->rect()).center();
    bool accepted = false;
    if (type == QEvent::DragLeave) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(target, &leave);
      return true;
    }
    if (type == QEvent::Drop) {
      QDropEvent drop(centre, Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &drop);
      return drop.isAccepted();
    }
    // An enter event is a kind of move event in Qt, so one pointer serves both.
    QDragMoveEvent* event = type == QEvent::DragEnter
                                ? new QDragEnterEvent(centre.toPoint(), Qt::MoveAction, &data,
                                                      Qt::LeftButton, Qt::NoModifier)
                                : new QDragMoveEvent(centre.toPoint(), Qt::MoveAction, &data,
                                                     Qt::LeftButton, Qt::NoModifier);
    // Starts as refused, so only a tab that accepts the event itself gives true.
    event->setAccepted(false);
    QApplication::sendEvent(target, event);
    accepted = event->isAccepted();
    // sendEvent() does not take ownership, unlike postEvent(), so the event is deleted here.
    delete event;
    return accepted;
  }

  features::SplitInboxModel work, clients;
};

TEST_F(SplitInboxTabsTest, HoveringASplitInboxPreviewsItAndLeavingRestoresTheTab) {
  const auto dragged = dialog("group3");
  const QStringList groups = rowIds();
  // Guards the restore check below: the remembered rows must differ from the single row that
  // "Work" shows.
  ASSERT_EQ(groups.size(), 3);

  ASSERT_TRUE(drag(QEvent::DragEnter, ChatsTabFilterSplitInbox{work}, dragged));
  drag(QEvent::DragMove, ChatsTabFilterSplitInbox{work}, dragged);
  // The preview lists what "Work" already holds, group2, and not the chat being dragged: nothing
  // is added before a drop.
  waitUntil([&] { return rowIds() == QStringList{dialog("group2")->id().value()}; });
  EXPECT_EQ(selected(), ChatsTabFilter(ChatsTabFilterSplitInbox{work}));
  EXPECT_EQ(state().splitInboxes().dialogDraggedOverTab().value(), dragged);
  EXPECT_TRUE(item(ChatsTabFilterSplitInbox{work})->selected());

  drag(QEvent::DragLeave, ChatsTabFilterSplitInbox{work}, dragged);
  waitUntil([&] { return rowIds() == groups; });
  EXPECT_EQ(selected(), ChatsTabFilter(ChatsTabFilterGroups{}));
  EXPECT_FALSE(state().splitInboxes().dialogDraggedOverTab().value());
}

// With the hovered tab already selected there is no other tab to go back to, so no dragged chat is
// remembered and leaving keeps the selection.
TEST_F(SplitInboxTabsTest, HoveringTheSelectedSplitInboxChangesNothing) {
  select(ChatsTabFilterSplitInbox{work});
  const auto dragged = dialog("group3");
  drag(QEvent::DragEnter, ChatsTabFilterSplitInbox{work}, dragged);
  drag(QEvent::DragMove, ChatsTabFilterSplitInbox{work}, dragged);
  EXPECT_FALSE(state().splitInboxes().dialogDraggedOverTab().value()) << "nothing remembered";
  drag(QEvent::DragLeave, ChatsTabFilterSplitInbox{work}, dragged);
  testing::pumpEvents(20ms);
  EXPECT_EQ(selected(), ChatsTabFilter(ChatsTabFilterSplitInbox{work}));
}

TEST_F(SplitInboxTabsTest, ADropOnASplitInboxAddsTheChatKeepsTheTabAndFocusesTheChat) {
  const auto dragged = dialog("group3");
  drag(QEvent::DragEnter, ChatsTabFilterSplitInbox{clients}, dragged);
  drag(QEvent::DragMove, ChatsTabFilterSplitInbox{clients}, dragged);
  EXPECT_TRUE(drag(QEvent::Drop, ChatsTabFilterSplitInbox{clients}, dragged));
  // "Clients" had no chats, so its only row after the drop is the dragged one.
  waitUntil([&] { return rowIds() == QStringList{dragged->id().value()}; });
  waitUntil([&] { return focused() == dragged; });
  EXPECT_EQ(selected(), ChatsTabFilter(ChatsTabFilterSplitInbox{clients}));
  EXPECT_FALSE(state().splitInboxes().dialogDraggedOverTab().value());

  // Nothing is remembered after the drop: a later leave stays on "Clients".
  drag(QEvent::DragLeave, ChatsTabFilterSplitInbox{clients}, dragged);
  testing::pumpEvents(20ms);
  EXPECT_EQ(selected(), ChatsTabFilter(ChatsTabFilterSplitInbox{clients}));
}

// The offscreen platform ends every drag at once, so the drop that the row's drag carries is
// delivered to the tab by the test.
TEST_F(SplitInboxTabsTest, PressingARowAndMovingPastTheDragDistanceDragsItsChatOntoATab) {
  const auto dragged = dialog("group3");
  auto& list = view->chatsList();
  // The search has no upper limit, so the chat must be among the rows; group3 is, because SetUp()
  // selected Groups.
  int row = 0;
  while (rows()[static_cast<size_t>(row)] != dragged) ++row;
  const QPoint start = list.visualRect(list.chatsModel().index(row)).center();
  const int distance = QApplication::startDragDistance();

  QTest::mousePress(list.viewport(), Qt::LeftButton, {}, start);
  // With a drag distance of 10, this move ends 5 pixels from the press and must not start a drag,
  // while the next ends 12 pixels to the right and must.
  QTest::mouseMove(list.viewport(), start + QPoint(distance / 2, 0));
  EXPECT_EQ(list.findChild<QDrag*>(), nullptr) << "no drag within the drag distance";
  QTest::mouseMove(list.viewport(), start + QPoint(distance + 2, 2));
  // The drag is a child of the list. A QPointer becomes null if the drag is deleted, so the check
  // below cannot pass on a stale pointer.
  QPointer<QDrag> started = list.findChild<QDrag*>();
  ASSERT_TRUE(started) << "moving past the drag distance starts a drag";
  // The data belongs to the drag object and can be used only while that lives.
  const auto* data = qobject_cast<const DialogMimeData*>(started->mimeData());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->dialog(), dragged);
  QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, start + QPoint(distance + 2, 2));

  drag(QEvent::DragEnter, ChatsTabFilterSplitInbox{clients}, *data);
  EXPECT_TRUE(drag(QEvent::Drop, ChatsTabFilterSplitInbox{clients}, *data));
  waitUntil([&] { return rowIds() == QStringList{dragged->id().value()}; });
}

TEST_F(SplitInboxTabsTest, OnlySplitInboxTabsTakeDrops) {
  const auto dragged = dialog("person0");
  for (const ChatsTabFilter& tab :
       {ChatsTabFilter(ChatsTabFilterGroups{}), ChatsTabFilter(ChatsTabFilterImportant{}),
        ChatsTabFilter(ChatsTabFilterMessenger{MessengerId::telegram})}) {
    EXPECT_FALSE(item(tab)->acceptDrops()) << filterTypeName(tab).toStdString();
  }
  // Personal is selected so that a Groups tab reacting to the drop would show as a change of tab.
  select(ChatsTabFilterPersonal{});
  // Kept as a plain number from before the drop, to compare with the count after it.
  const auto memberships = splitInboxes->splitInboxChats().data()->size();
  // A stray drop delivered to the Groups tab changes nothing.
  drag(QEvent::Drop, ChatsTabFilterGroups{}, dragged);
  testing::pumpEvents(20ms);
  EXPECT_EQ(selected(), ChatsTabFilter(ChatsTabFilterPersonal{}));
  EXPECT_EQ(splitInboxes->splitInboxChats().data()->size(), memberships);
}

TEST_F(SplitInboxTabsTest, CountersShowThePlainNumberAndHideAtZero) {
  auto& counters = state().splitInboxes().tabCounters();
  const ChatsTabFilter tab = ChatsTabFilterSplitInbox{work};
  struct Case {
    std::optional<int> counter;
    QString shown;
  };
  for (const auto& [counter, shown] :
       {Case{150, "150"}, Case{0, ""}, Case{std::nullopt, ""}, Case{3, "3"}}) {
    // Writes the counter directly, so only the tab's display is tested and no recount is involved.
    // Both zero and no value give a blank text.
    counters[tab].set(counter);
    EXPECT_EQ(item(tab)->counterText(), shown) << counter.value_or(-1);
  }
}

}  // namespace
}  // namespace lumra::inbox::test
