/*
 * Tests the UI building blocks by their visible results: sizes, pixels, positions, shown texts and
 * callbacks. Early cases use free-standing widgets; those based on `Window` place overlays such as
 * menus, toasts, popovers and tooltips in a shown 600 by 400 window. Input is imitated by events
 * sent directly to a widget and handled before the call returns, so immediate effects are checked
 * on the next line. Delayed effects, such as fades, timeouts and postponed updates, are reached
 * with waitUntil(), which lets the event loop run.
 */
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTextEdit>
#include <QVBoxLayout>

#include "core/ui/context_menu.h"
#include "core/ui/desktop_text_selection_controls.h"
#include "core/ui/future_notifier_builder.h"
#include "core/ui/hover_widget.h"
#include "core/ui/popover.h"
#include "core/ui/stacked_row.h"
#include "core/ui/static_label.h"
#include "core/ui/theme.h"
#include "core/ui/toast.h"
#include "core/ui/tooltip.h"
#include "support/test_support.h"

namespace lumra::core::ui {
namespace {

using namespace std::chrono_literals;
using testing::pumpEvents;
using testing::waitUntil;

// The widget must really be a QLabel, as the cast is unchecked. Null gives an empty string.
QString textOf(QWidget* w) {
  return w ? static_cast<QLabel*>(w)->text() : QString();
}

TEST(StackedRow, WidthGrowsByTheOffsetStepAndTheFirstChildIsRightmost) {
  // A circle is 22 wide and each further one adds 10, so three take 22 + 2 * 10 = 42. An empty row
  // has no width but keeps its height.
  for (auto [count, width] : std::vector<std::pair<int, int>>{{0, 0}, {1, 22}, {2, 32}, {3, 42}}) {
    std::vector<QWidget*> children;
    for (int i = 0; i < count; ++i) children.push_back(new QWidget);
    StackedRow row(children);
    EXPECT_EQ(row.sizeHint(), QSize(width, 22)) << count;
    EXPECT_EQ(row.size(), QSize(width, 22)) << count;
  }
  // The left edge is 10 * (count - 1 - index): for three circles, index 0 starts at 20 and index 2
  // at 0.
  EXPECT_EQ(StackedRow::circleRect(0, 3), QRect(20, 0, 22, 22));
  EXPECT_EQ(StackedRow::circleRect(1, 3), QRect(10, 0, 22, 22));
  EXPECT_EQ(StackedRow::circleRect(2, 3), QRect(0, 0, 22, 22));
}

TEST(StackedRow, LaterChildrenAreDrawnOverEarlierOnesInsideABorder) {
  std::vector<QWidget*> children;
  for (QColor c : {QColor(Qt::red), QColor(Qt::blue)}) {
    auto* child = new QWidget;
    // An 18 pixel child in a 22 pixel circle leaves a border of 2 pixels on each side.
    child->setFixedSize(18, 18);
    child->setAutoFillBackground(true);
    QPalette p = child->palette();
    p.setColor(QPalette::Window, c);
    child->setPalette(p);
    children.push_back(child);
  }
  StackedRow row(children);
  // With two children the red one's circle spans x 10 to 31 and the blue one's 0 to 21. So x = 18
  // lies in both, x = 28 in the red one alone, and (21, 1) in the top border of the red circle.
  const QImage shot = row.grab().toImage();
  EXPECT_EQ(shot.pixelColor(18, 11), QColor(Qt::blue));  // overlap: the second child on top
  EXPECT_EQ(shot.pixelColor(28, 11), QColor(Qt::red));   // only the first child there
  EXPECT_EQ(shot.pixelColor(21, 1), appTheme().colors.secondary);  // the first one's border
}

TEST(StackedRow, KeepsTheChildrensPicturesUntilToldTheyChanged) {
  auto* child = new QWidget;
  child->setFixedSize(18, 18);
  child->setAutoFillBackground(true);
  // Changes the child's colour without changing its size, which the row is not expected to notice
  // by itself.
  const auto fill = [child](QColor c) {
    QPalette p = child->palette();
    p.setColor(QPalette::Window, c);
    child->setPalette(p);
  };
  fill(Qt::red);
  StackedRow row({child});
  EXPECT_EQ(row.grab().toImage().pixelColor(11, 11), QColor(Qt::red));
  fill(Qt::green);
  // Tells the row that its kept picture of the child is out of date.
  row.refresh();
  EXPECT_EQ(row.grab().toImage().pixelColor(11, 11), QColor(Qt::green));
  child->setFixedSize(22, 22);  // a new size is taken again unasked
  fill(Qt::blue);
  EXPECT_EQ(row.grab().toImage().pixelColor(11, 11), QColor(Qt::blue));
}

TEST(StaticLabel, DrawsAsAPlainLabelThroughTextAndFontChanges) {
  // Gives both labels the same size and colours, so a difference between the images can come only
  // from how the text is drawn.
  const auto shot = [](QLabel& label) {
    label.resize(120, 30);
    QPalette p = label.palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    label.setPalette(p);
    label.setAutoFillBackground(true);
    return label.grab().toImage();
  };
  StaticLabel kept("9:41 AM");
  QLabel plain("9:41 AM");
  // Without this QLabel guesses the format from the text and might treat it as rich text.
  plain.setTextFormat(Qt::PlainText);
  for (Qt::Alignment align : {Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignTop,
                              Qt::AlignHCenter | Qt::AlignBottom}) {
    kept.setAlignment(align);
    plain.setAlignment(align);
    EXPECT_EQ(shot(kept), shot(plain)) << align;
  }
  // Both labels have been drawn already, so the new text and font check that StaticLabel drops
  // what it prepared for the old ones.
  for (QLabel* label : {static_cast<QLabel*>(&kept), &plain}) {
    label->setText("Ada Lovelace");
    QFont font = label->font();
    font.setPixelSize(17);
    label->setFont(font);
  }
  EXPECT_EQ(shot(kept), shot(plain));
}

TEST(FutureNotifierBuilder, SingleBuilderRedrawsOnEveryNotification) {
  FutureNotifier<int> notifier;
  std::vector<std::tuple<std::optional<int>, bool, bool>> calls;
  FutureNotifierBuilder<int> view(
      notifier,
      [&](const std::optional<int>& data, bool loading, std::exception_ptr error) -> QWidget* {
        // The exception pointer is reduced to whether there is one, which makes the tuples
        // comparable.
        calls.emplace_back(data, loading, !!error);
        return new QLabel(data ? QString::number(*data) : QStringLiteral("…"));
      });
  notifier.setData(4);
  // Two calls: one at construction, loading and without data, and one for setData(4).
  EXPECT_EQ(calls, (std::vector<std::tuple<std::optional<int>, bool, bool>>{
                       {std::nullopt, true, false}, {4, false, false}}));
}

// Builds views with separate widgets for data, error and loading, each a label whose text tells
// which one is shown.
struct Separate : ::testing::Test {
  FutureNotifier<int> notifier;
  // The caller owns the returned view; the tests hold it in a unique_ptr.
  FutureNotifierBuilder<int>* make(bool fade) {
    return FutureNotifierBuilder<int>::separate(
        notifier, [](const int& v) -> QWidget* { return new QLabel(QString::number(v)); },
        [](std::exception_ptr) -> QWidget* { return new QLabel("error"); },
        []() -> QWidget* { return new QLabel("loading"); }, fade);
  }
  // The unreachable co_return makes this a coroutine. The exception is therefore kept in the task
  // and thrown when it is awaited, not when fail() is called.
  static QCoro::Task<int> fail() {
    throw std::runtime_error("x");
    co_return 0;
  }
};

TEST_F(Separate, WithoutFadeDataWinsOverErrorWhichWinsOverLoading) {
  std::unique_ptr<FutureNotifierBuilder<int>> view(make(false));
  EXPECT_EQ(textOf(view->content()), "loading");
  // The failure reaches the awaiting caller as well as the notifier, so it has to be caught here
  // before the view is checked.
  EXPECT_THROW(testing::await(notifier.runFuture(&Separate::fail)), std::runtime_error);
  EXPECT_EQ(textOf(view->content()), "error");
  notifier.setData(3);
  EXPECT_EQ(textOf(view->content()), "3");
  // The same failure that showed "error" above must now leave the data in place.
  EXPECT_THROW(testing::await(notifier.runFuture(&Separate::fail)), std::runtime_error);
  EXPECT_EQ(textOf(view->content()), "3");  // old data stays shown
}

TEST_F(Separate, WithFadeCrossFadesToTheDataOnceItIsPresent) {
  std::unique_ptr<FutureNotifierBuilder<int>> view(make(true));
  // The checks of isVisible() below need a view that is on screen.
  view->show();
  CrossFade* fade = view->crossFade();
  EXPECT_FALSE(fade->showsSecond());
  EXPECT_EQ(textOf(fade->first()), "loading");
  notifier.setData(5);
  // The choice of side switches at once, while the fade itself needs the event loop to run.
  EXPECT_TRUE(fade->showsSecond());
  EXPECT_EQ(textOf(fade->second()), "5");
  EXPECT_TRUE(fade->first()->isVisible());  // still fading out
  waitUntil([&] { return !fade->first()->isVisible(); }, 2s);
  EXPECT_TRUE(fade->second()->isVisible());
}

struct Window : ::testing::Test {
  // Shown at once, so overlays placed in it can become visible and its size is settled.
  Window() {
    window.resize(600, 400);
    window.show();
  }
  template <typename T>
  std::vector<T*> overlays() {
    return window.findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
  }
  QWidget window;
};

TEST_F(Window, ContextMenuOpensAtThePressMovedRightOnlyWhenEnabled) {
  int chosen = 0;
  auto* target = new QLabel("row");
  auto* menu = new ContextMenu(target, {{.label = "Reply", .onSelected = [&] { ++chosen; }}}, false,
                               &window);
  menu->setGeometry(100, 50, 200, 40);
  menu->show();
  QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(10, 5), QPoint(10, 5));
  QCoreApplication::sendEvent(target, &right);
  // The menu was created disabled, so the press has no effect.
  EXPECT_EQ(menu->openMenu(), nullptr);

  menu->setMenuEnabled(true);
  QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(10, 5), QPoint(10, 5));
  QCoreApplication::sendEvent(target, &keyboard);
  EXPECT_EQ(menu->openMenu(), nullptr);  // only a secondary press opens it

  QCoreApplication::sendEvent(target, &right);
  PopupMenu* popup = menu->openMenu();
  ASSERT_NE(popup, nullptr);
  const QRect surface = popup->root()->surfaceRect().translated(popup->root()->pos());
  // Horizontally the menu's left edge 100, the press at 10 and a shift of 8 give 118; vertically
  // 50 + 5 = 55.
  EXPECT_EQ(surface.topLeft(), QPoint(100 + 10 + 8, 50 + 5));
  popup->activate(0, 0);
  EXPECT_EQ(chosen, 1);
  // Choosing an item hides the popup but does not delete it on the spot, so the pointer can still
  // be used here.
  EXPECT_FALSE(popup->isVisible());
}

TEST_F(Window, OpenContextMenuFollowsNewItemsAfterTheCurrentFrame) {
  auto* menu = new ContextMenu(new QLabel("row"), {{.label = "One"}}, true, &window);
  menu->show();
  QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(1, 1));
  QCoreApplication::sendEvent(menu, &right);
  // Kept across setItems(): the open panel has to take the new items itself and not be replaced by
  // another.
  MenuPanel* panel = menu->openMenu()->root();
  menu->setItems({{.label = "One"}, {.label = "Two"}});
  EXPECT_EQ(panel->items().size(), 1u);  // not during the current event
  waitUntil([&] { return panel->items().size() == 2; });
  EXPECT_EQ(menu->items().size(), 2u);
}

TEST_F(Window, MenuItemsThatKeepTheMenuOpenAndSubmenus) {
  int kept = 0;
  auto* anchor = new QWidget(&window);
  auto* popup =
      new PopupMenu(anchor, QPoint(20, 20),
                    {{.label = "Stay", .closesMenu = false, .onSelected = [&] { ++kept; }},
                     MenuItem::divider(),
                     {.label = "More", .children = {{.label = "Inner"}}}});
  popup->activate(0, 0);
  EXPECT_EQ(kept, 1);
  EXPECT_TRUE(popup->isVisible());
  // The divider counts as an item, so "More" has index 2.
  popup->activate(0, 2);
  auto panels = popup->findChildren<MenuPanel*>();
  ASSERT_EQ(panels.size(), 2);
  const MenuPanel* root = popup->root();
  // The order of findChildren() is not relied on; the submenu is whichever panel is not the root.
  const MenuPanel* sub = panels[0] == root ? panels[1] : panels[0];
  // QRect::right() is the last column inside the surface, so adding 1 gives the first column
  // beyond it.
  const QPoint itemTop =
      root->mapTo(popup, QPoint(root->surfaceRect().right() + 1, root->itemRect(2).top()));
  // The submenu starts 8 pixels to the right of the root's edge and 4 above the top of its item.
  EXPECT_EQ(sub->mapTo(popup, sub->surfaceRect().topLeft()), itemTop + QPoint(8, -4));
  popup->dismiss();
}

TEST_F(Window, ToastsUseTheirPlaceAndCloseAfterTheirTime) {
  EXPECT_EQ(kToastDuration, 5s);
  EXPECT_EQ(kFailureToastDuration, 2s);
  Toast* first = Toast::showMessage(&window, "Error while logging out: offline");
  EXPECT_EQ(first->placement(), ToastPlacement::bottomRight);
  EXPECT_EQ(first->duration(), 5s);
  const QRect surface = first->surfaceRect().translated(first->pos());
  // right() is the last column inside the toast, hence the extra 1: in a 600 pixel window the
  // toast ends at 583, and 600 - 583 - 1 = 16.
  EXPECT_EQ(window.width() - surface.right() - 1, 16);
  EXPECT_EQ(window.height() - surface.bottom() - 1, 16);
  // A second toast in the same corner takes the edge and pushes the first one up.
  Toast* second = Toast::showMessage(&window, "Failed to send message", {}, {.duration = 50ms});
  EXPECT_EQ(second->surfaceRect().translated(second->pos()).bottom(), surface.bottom());
  EXPECT_LT(first->surfaceRect().translated(first->pos()).bottom(),
            second->surfaceRect().translated(second->pos()).top());
  // QPointer turns null when the toast is deleted, where the plain pointer would dangle during the
  // wait.
  QPointer<Toast> watch = second;  // deleted soon after it hides
  waitUntil([&] { return !watch || !watch->isVisible(); }, 2s);
  // With the second toast gone, the first moves back down to the edge, and its own longer time has
  // not run out.
  EXPECT_EQ(first->surfaceRect().translated(first->pos()).bottom(), surface.bottom());
  EXPECT_TRUE(first->isVisible());
}

TEST_F(Window, PopoverSitsUnderItsAnchorOrAboveWhenThereIsNoRoom) {
  const QSize popover(100, 80);
  const QSize win(600, 400);
  // There is room below: the anchor ends at 20 + 20 = 40 and the offset adds 4, giving 44.
  EXPECT_EQ(Popover::surfacePosition(QRect(50, 20, 40, 20), popover, win, {.offset = {0, 4}}),
            QPoint(50, 44));
  // Below, the popover would start at 374 and end at 454, beyond the window's 400. Above, it
  // starts at 350 - 4 - 80 = 266.
  EXPECT_EQ(Popover::surfacePosition(QRect(50, 350, 40, 20), popover, win, {.offset = {0, 4}}),
            QPoint(50, 266));
  // The anchor's middle is at 50 + 20 = 70, and half the popover's width is 50, so the left edge
  // is at 20.
  EXPECT_EQ(Popover::surfacePosition(QRect(50, 20, 40, 20), popover, win,
                                     {.align = PopoverPlacement::Align::center}),
            QPoint(20, 40));
  auto* anchor = new QWidget(&window);
  anchor->setGeometry(200, 100, 120, 30);
  auto* popup = new Popover(anchor, new QLabel("content"), {.matchAnchorWidth = true});
  // The surface takes the anchor's 120 pixels whatever the content would ask for.
  EXPECT_EQ(popup->panel()->surfaceRect().width(), 120);
  EXPECT_EQ(popup->panel()->mapTo(&window, popup->panel()->surfaceRect().topLeft()),
            QPoint(200, 130));
}

TEST_F(Window, AFloatingPopoverFollowsItsAnchorInsideTheWindowAndLeavesTheFocusAlone) {
  // A widget has the keyboard focus only in the active window, so activation must be complete
  // before the focus is tested.
  window.activateWindow();
  waitUntil([&] { return window.isActiveWindow(); });
  auto* box = new QWidget(&window);  // the anchor's parent, which the layout may move
  box->setGeometry(100, 100, 200, 60);
  auto* field = new QLineEdit(box);
  field->setGeometry(10, 10, 150, 30);
  box->show();
  field->setFocus();
  // The callback gives the wanted corner in window coordinates, here the field's lower left: (100
  // + 10, 100 + 10 + 30) = (110, 140).
  auto* popover = new FloatingPopover(field, new QLabel("card"), 0, [field] {
    return toWindow(field, QPoint(0, field->height()));
  });
  // The visible card in window coordinates, computed afresh on each call because the popover
  // moves.
  const auto surface = [&] {
    return QRect(popover->mapTo(&window, popover->surfaceRect().topLeft()),
                 popover->surfaceRect().size());
  };
  EXPECT_EQ(surface().topLeft(), QPoint(110, 140));
  EXPECT_TRUE(field->hasFocus());
  EXPECT_EQ(popover->focusPolicy(), Qt::NoFocus);

  // Moves the parent and not the field, whose own geometry stays the same, so the popover has to
  // follow its anchor's ancestors too. The new corner is (50 + 10, 200 + 40).
  box->move(50, 200);
  EXPECT_EQ(surface().topLeft(), QPoint(60, 240));
  box->move(50, 380);  // the card would hang below the window
  // The wanted top is 380 + 40 = 420, already outside the 400 pixel window, so the popover is
  // pushed up until its last row is the window's last.
  EXPECT_EQ(popover->geometry().bottom(), window.height() - 1);
  box->move(590, 100);  // the card would hang past the right edge
  EXPECT_EQ(popover->geometry().right(), window.width() - 1);
  // The push to the left leaves the height alone: 100 + 40 = 140.
  EXPECT_EQ(surface().top(), 140);
}

TEST_F(Window, TooltipShowsAfterTheWaitAndHidesOnLeave) {
  auto* target = new QWidget(&window);
  target->setGeometry(10, 200, 80, 30);
  target->show();
  Tooltip* tooltip = Tooltip::attach(target, "Send later", 20ms);
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(target, &enter);
  // Entering merely starts the wait; the bubble appears once the event loop has run for that time.
  EXPECT_FALSE(tooltip->isShown());
  waitUntil([&] { return tooltip->isShown(); });
  auto bubbles = window.findChildren<TooltipBubble*>();
  ASSERT_EQ(bubbles.size(), 1);
  EXPECT_LT(bubbles[0]->geometry().bottom(), 200);  // above the target
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(target, &leave);
  EXPECT_FALSE(tooltip->isShown());
  // Near the top edge the bubble goes below.
  EXPECT_EQ(Tooltip::bubblePosition(QRect(10, 0, 80, 30), QSize(60, 24), QSize(600, 400)).y(), 36);
}

TEST_F(Window, HoverRebuildsOnlyWhenTheFlagChanges) {
  std::vector<bool> builds;
  auto* hover = new HoverWidget(
      [&](bool hovered) -> QWidget* {
        builds.push_back(hovered);
        return new QLabel(hovered ? "on" : "off");
      },
      &window);
  QEvent enter(QEvent::Enter), leave(QEvent::Leave);
  // The second enter event repeats the current state and must not build again. With the build at
  // construction this gives false, true, false.
  QCoreApplication::sendEvent(hover, &enter);
  QCoreApplication::sendEvent(hover, &enter);
  QCoreApplication::sendEvent(hover, &leave);
  EXPECT_EQ(builds, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(hover->isHovered());
}

TEST_F(Window, SelectableTextShowsNoToolbarAndPassesTheRightClickToTheRowMenu) {
  auto* text = new QTextEdit("Selectable message");
  text->setReadOnly(true);
  DesktopTextSelectionControls::install(text);
  auto* menu = new ContextMenu(text, {{.label = "Reply"}}, true, &window);
  menu->resize(300, 100);
  menu->show();
  QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
  // A text edit receives its input through the viewport, so the press is sent there. It has to
  // travel up from the text to the surrounding ContextMenu.
  QCoreApplication::sendEvent(text->viewport(), &right);
  EXPECT_NE(menu->openMenu(), nullptr);
  // By default QTextEdit opens a QMenu of its own on a right click; none may appear beside the
  // row's menu.
  EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());
}

}  // namespace
}  // namespace lumra::core::ui
