#include "conversation/message_list/message_list_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "conversation/message_list/selectable_text.h"
#include "conversation/painted_area.h"
#include "core/completer.h"
#include "core/ui/resilient_scroll_behavior.h"
#include "core/uncaught_errors.h"
#include "support/test_support.h"
#include "testing/plain_message_rows/plain_message_rows.h"

namespace lumra::conversation {
namespace {

using testing::PlainMessage;
using testing::PlainMessageRows;

constexpr int kWidth = 420;
constexpr int kHeight = 600;

struct ListFixture : ::testing::Test {
  PlainMessageRows rows;
  std::unique_ptr<MessageListView> list;

  void open(int count) {
    rows = PlainMessageRows::generated(count);
    list = std::make_unique<MessageListView>(rows.builder());
    list->resize(kWidth, kHeight);
    list->setItems(rows.items());
    list->show();
    lumra::testing::waitUntil([&] { return list->isVisible() && list->builtRowCount() > 0; });
  }

  QWidget* viewport() const { return list->viewport(); }
  QScrollBar* bar() const { return list->verticalScrollBar(); }
  void deleteDropped() const {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  // The row at the viewport's top edge and where its top stands.
  std::pair<QString, int> firstVisible() const {
    std::pair<QString, int> first{{}, kHeight};
    for (int i = 0; i < list->layout().count(); ++i) {
      const QString key = list->layout().items()[size_t(i)].key;
      if (QWidget* row = list->rowOf(key);
          row && row->geometry().bottom() >= 0 && row->geometry().top() < first.second)
        first = {key, row->geometry().top()};
    }
    return first;
  }
  int topOf(const QString& key) const { return list->rowOf(key)->geometry().top(); }
  int rowWidgets() const {
    deleteDropped();
    return int(viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
  }
  void scrollUpBy(int pixels) const { bar()->setValue(bar()->value() - pixels); }
};

TEST_F(ListFixture, BuildsOnlyTheRowsInViewOfTenThousandAndOpensAtTheBottom) {
  open(10'000);
  EXPECT_TRUE(list->isAtBottom());
  ASSERT_NE(list->rowOf("0"), nullptr);
  EXPECT_EQ(list->rowOf("0")->geometry().bottom(), viewport()->height() - 1);

  // The view and its margin above and below hold at most this many of the shortest rows.
  const int shortest = list->rowOf("1")->height();
  const int most = (kHeight + 2 * MessageListView::kCacheExtent) / shortest + 2;
  EXPECT_LE(rowWidgets(), most);
  EXPECT_EQ(rowWidgets(), list->builtRowCount());

  bar()->setValue(bar()->maximum() / 2);
  bar()->setValue(0);
  EXPECT_NE(list->rowOf("9999"), nullptr);
  EXPECT_EQ(list->rowOf("0"), nullptr);
  EXPECT_LE(rowWidgets(), most);
  EXPECT_LE(rows.builtRows(), 4 * most);
}

// Rows scrolled out of view are gone by the next turn, also when the scroll came from outside
// any event (a direct scroll-bar change): none is left to paint or to hear events.
TEST_F(ListFixture, RowsScrolledAwayAreGoneByTheNextTurn) {
  open(2'000);
  QCoreApplication::processEvents();
  const auto before = QApplication::allWidgets().size();
  const int builds = rows.builtRows();
  for (int frame = 0; frame < 200; ++frame) {
    scrollUpBy(90);
    QCoreApplication::processEvents();
  }
  ASSERT_GT(rows.builtRows() - builds, 200);
  // As many rows in view as before, give or take their heights.
  EXPECT_LT(QApplication::allWidgets().size() - before, 100);
}

// Far from view a row is gone; back in view it is built again from the same message.
TEST_F(ListFixture, RowsScrolledFarAwayAreDroppedAndBuiltAgainWithTheSameTextOnReturn) {
  open(2'000);
  const auto textOf = [&](const char* key) {
    QWidget* row = list->rowOf(key);
    auto* text = row ? row->findChild<SelectableText*>() : nullptr;
    return text ? text->text() : QString();
  };
  ASSERT_EQ(textOf("3"), rows.message("3").text);
  QPointer<QWidget> shown = list->rowOf("3");
  const int builds = rows.builtRows();

  bar()->setValue(bar()->maximum() / 2);
  deleteDropped();
  EXPECT_EQ(list->rowOf("3"), nullptr);
  lumra::testing::waitUntil([&] { return shown.isNull(); });

  bar()->setValue(bar()->maximum());
  EXPECT_EQ(textOf("3"), rows.message("3").text);
  EXPECT_GT(rows.builtRows(), builds);
}

TEST_F(ListFixture, OpensWithOnlyTheRowsInViewAndBuildsTheMarginATurnLater) {
  // Handed its items before it is shown, as a chat view does.
  rows = PlainMessageRows::generated(10'000);
  list = std::make_unique<MessageListView>(rows.builder());
  list->resize(kWidth, kHeight);
  list->setItems(rows.items());
  list->show();
  const auto inView = [&] {
    int count = 0;
    for (QWidget* row : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      count += row->isVisible() && row->geometry().intersects(viewport()->rect());
    return count;
  };
  EXPECT_EQ(list->builtRowCount(), inView());
  lumra::testing::waitUntil([&] { return list->builtRowCount() > inView(); });
}

TEST_F(ListFixture, AnOlderPageAtTheTopLeavesTheFirstVisibleRowWhereItWas) {
  open(30);
  for (const int from : {0, 200}) {
    bar()->setValue(from);
    const auto [key, top] = firstVisible();
    for (int i = 0; i < 20; ++i)
      rows.append(QStringLiteral("older-%1-%2").arg(from).arg(i),
                  {"Old", "An older message", "8:00"});
    list->setItems(rows.items());
    EXPECT_EQ(topOf(key), top) << "scrolled to " << from;
    EXPECT_FALSE(list->isAtBottom());
  }
}

// A row that stays at the list's top, as a chat's space above its oldest message: an older page
// comes in under it, between rows on screen. The messages shown keep their place and the top
// row moves up with the page; a change that opens no gap on screen keeps the topmost row still.
TEST_F(ListFixture, APageComingInUnderARowKeptAtTheTopLeavesTheMessagesOnScreenWhereTheyStood) {
  rows = PlainMessageRows::generated(30);
  list = std::make_unique<MessageListView>([plain = rows.builder()](const QString& key) {
    if (key != "top") return plain(key);
    auto* top = new QWidget;
    top->setFixedHeight(40);
    return top;
  });
  quint64 topRevision = 0;
  const auto items = [&] {
    auto all = rows.items();
    all.push_back({"top", topRevision});
    return all;
  };
  list->resize(kWidth, kHeight);
  list->setItems(items());
  list->show();
  lumra::testing::waitUntil([&] { return list->isIdle() && list->builtRowCount() > 0; });
  bar()->setValue(0);
  ASSERT_EQ(topOf("top"), 0);

  // The top row changes alone: it stays where it is.
  ++topRevision;
  list->setItems(items());
  EXPECT_EQ(topOf("top"), 0);

  const int oldestTop = topOf("29");
  ++topRevision;
  for (int i = 0; i < 20; ++i)
    rows.append(QStringLiteral("older-%1").arg(i), {"Old", "An older message", "8:00"});
  list->setItems(items());
  ASSERT_NE(list->rowOf("29"), nullptr) << "the messages shown went out of view";
  EXPECT_EQ(topOf("29"), oldestTop);
  EXPECT_GT(bar()->value(), 0);
}

// Rows slow enough that each one takes a whole turn's budget for the margin.
struct SlowRowsFixture : ListFixture {
  void SetUp() override {
    rows = PlainMessageRows::generated(200);
    list = std::make_unique<MessageListView>([plain = rows.builder()](const QString& key) {
      QElapsedTimer clock;
      clock.start();
      while (!clock.hasExpired(MessageListView::kCacheExtentBudgetMs)) {
      }
      return plain(key);
    });
    list->resize(kWidth, kHeight);
    list->setItems(rows.items());
    list->show();
    lumra::testing::waitUntil([&] { return allBuiltWithin(MessageListView::kCacheExtent); });
  }
  // Whether every item within `margin` of the viewport has its row.
  bool allBuiltWithin(int margin) const {
    const qint64 offset = bar()->maximum() - bar()->value();
    const auto [first, last] =
        list->layout().indexRange(offset - margin, offset + kHeight + margin);
    for (int i = first; i <= last; ++i)
      if (!list->rowOf(list->layout().items()[size_t(i)].key)) return false;
    return true;
  }
};

// An older page at the top brings rows into the margin only: none is built in the turn the page
// arrives, then one a turn, nearest the view first, and the rows on screen stay where they stand.
TEST_F(SlowRowsFixture, AnOlderPageFillsTheMarginOverLaterTurnsWhileTheViewStaysStill) {
  bar()->setValue(0);
  lumra::testing::waitUntil([&] { return allBuiltWithin(MessageListView::kCacheExtent); });
  const auto [key, top] = firstVisible();
  const int builds = rows.builtRows();
  for (int i = 0; i < 20; ++i)
    rows.append(QStringLiteral("older-%1").arg(i), {"", "An older message", "8:00"});
  list->setItems(rows.items());
  EXPECT_EQ(topOf(key), top);
  EXPECT_EQ(rows.builtRows(), builds);

  const QString nearest = list->layout().items()[size_t(list->layout().indexOf(key) + 1)].key;
  // A slow machine may spend a turn's budget on the view alone, so the first row can come a
  // turn later; it is then the only one of its turn.
  for (int turn = 0; turn < 3 && rows.builtRows() == builds; ++turn)
    QCoreApplication::processEvents();
  EXPECT_NE(list->rowOf(nearest), nullptr);
  EXPECT_EQ(rows.builtRows(), builds + 1);
  lumra::testing::waitUntil([&] { return allBuiltWithin(MessageListView::kCacheExtent); });
  EXPECT_GT(rows.builtRows(), builds + 2);
  EXPECT_EQ(topOf(key), top);
}

// A jump past the margin builds the rows in view at once; they took the turn's budget, so the
// margin starts on the turn after.
TEST_F(SlowRowsFixture, RowsInViewAreBuiltAtOnceAndTheMarginWaitsForTheTurnAfter) {
  scrollUpBy(3 * kHeight);
  EXPECT_TRUE(allBuiltWithin(0));
  EXPECT_FALSE(allBuiltWithin(MessageListView::kCacheExtent));
  const int builds = rows.builtRows();
  QCoreApplication::processEvents();
  EXPECT_EQ(rows.builtRows(), builds);
  QCoreApplication::processEvents();
  EXPECT_EQ(rows.builtRows(), builds + 1);
  lumra::testing::waitUntil([&] { return allBuiltWithin(MessageListView::kCacheExtent); });
}

TEST_F(ListFixture, ANewMessageScrollsDownOnlyWhenTheListRestsAtTheBottom) {
  open(100);
  rows.prepend("new-1", {"", "Just in", "12:00"});
  list->setItems(rows.items());
  EXPECT_TRUE(list->isAtBottom());
  ASSERT_NE(list->rowOf("new-1"), nullptr);
  EXPECT_EQ(list->rowOf("new-1")->geometry().bottom(), viewport()->height() - 1);

  scrollUpBy(300);
  const auto [key, top] = firstVisible();
  const int value = bar()->value();
  rows.prepend("new-2", {"", "Another one", "12:01"});
  list->setItems(rows.items());
  EXPECT_FALSE(list->isAtBottom());
  EXPECT_EQ(topOf(key), top);
  EXPECT_EQ(bar()->value(), value);
}

TEST_F(ListFixture, AnEditedRowChangesHeightWithoutMovingTheRowsAboveIt) {
  open(100);
  scrollUpBy(400);
  const auto [first, firstTop] = firstVisible();
  // A row below the first visible one, still in view.
  const QString edited = QString::number(first.toInt() - 3);
  const int editedTop = topOf(edited);
  const int before = list->rowOf(edited)->height();
  const int builds = rows.builtRows();

  rows.edit(edited, {"", QString("Edited: ").repeated(40), "9:00"});
  list->setItems(rows.items());
  EXPECT_GT(list->rowOf(edited)->height(), before);
  EXPECT_EQ(topOf(first), firstTop);
  EXPECT_EQ(topOf(edited), editedTop);
  EXPECT_EQ(rows.builtRows(), builds + 1) << "only the edited row is rebuilt";
  const QString below = QString::number(edited.toInt() - 1);
  EXPECT_EQ(topOf(below), editedTop + list->rowOf(edited)->height());
}

// A new message below the view, an older page above it and an edit in view: every built row
// that stays is the same widget where it stood, and only the edited one is built again, whether
// the list works out the change itself or is handed it.
TEST_F(ListFixture, AChangeKeepsTheBuiltRowsWhereTheyStandAndRebuildsOnlyTheChangedOne) {
  for (const bool handed : {false, true}) {
    open(200);
    scrollUpBy(600);
    deleteDropped();
    QHash<QString, std::pair<QWidget*, QRect>> built;
    for (const MessageListItem& item : list->layout().items())
      if (QWidget* row = list->rowOf(item.key)) built.insert(item.key, {row, row->geometry()});
    const QString edited = QString::number(firstVisible().first.toInt() - 2);
    ASSERT_TRUE(built.contains(edited));
    const int builds = rows.builtRows();

    rows.prepend("new", {"", "Just in", "12:00"});
    rows.append("old", {"Old", "An older message", "8:00"});
    rows.edit(edited, rows.message(edited));
    const auto items = rows.items();
    if (handed) {
      const auto revised = *std::find_if(items.begin(), items.end(),
                                         [&](const auto& item) { return item.key == edited; });
      list->changeItems({{0, 0, {items.front()}}, {int(items.size()) - 1, 0, {items.back()}}},
                        {revised});
    } else {
      list->setItems(items);
    }

    EXPECT_EQ(rows.builtRows(), builds + 1) << handed;
    ASSERT_NE(list->rowOf(edited), nullptr);
    EXPECT_NE(list->rowOf(edited), built.value(edited).first) << handed;
    EXPECT_EQ(list->rowOf(edited)->geometry(), built.value(edited).second) << handed;
    for (auto it = built.cbegin(); it != built.cend(); ++it) {
      if (it.key() == edited) continue;
      EXPECT_EQ(list->rowOf(it.key()), it.value().first) << it.key().toStdString() << handed;
      if (list->rowOf(it.key())) {
        EXPECT_EQ(list->rowOf(it.key())->geometry(), it.value().second) << handed;
      }
    }
    ASSERT_EQ(list->layout().count(), int(items.size()));
    for (size_t i = 0; i < items.size(); ++i)
      ASSERT_EQ(list->layout().items()[i], items[i]) << i << handed;
  }
}

TEST_F(ListFixture, ARowWhoseContentChangesSizeAfterItIsShownTakesItsNewHeight) {
  // Row "3" shows a tall placeholder first, as a media row does before its file arrives.
  rows = PlainMessageRows::generated(40);
  QPointer<QWidget> content;
  list = std::make_unique<MessageListView>([&, plain = rows.builder()](const QString& key) {
    if (key != "3") return plain(key);
    auto* row = new QWidget;
    content = new QWidget(row);
    (new QVBoxLayout(row))->addWidget(content);
    row->layout()->setContentsMargins(0, 0, 0, 0);
    content->setFixedHeight(250);
    return row;
  });
  list->resize(kWidth, kHeight);
  list->setItems(rows.items());
  list->show();
  lumra::testing::waitUntil([&] { return list->rowOf("3") && list->rowOf("3")->isVisible(); });
  ASSERT_EQ(list->rowOf("3")->height(), 250);

  for (const int height : {30, 250}) {
    content->setFixedHeight(height);
    lumra::testing::waitUntil([&] { return list->rowOf("3")->height() == height; });
    const QRect row = list->rowOf("3")->geometry();
    EXPECT_EQ(list->rowOf("4")->geometry().bottom() + 1, row.top()) << height;
    EXPECT_EQ(list->rowOf("2")->geometry().top(), row.bottom() + 1) << height;
    EXPECT_TRUE(list->isAtBottom()) << height;
  }
}

TEST_F(ListFixture, ABottomUpListKeepsItsBottomWhenTheViewportShrinks) {
  open(100);
  scrollUpBy(250);
  const QWidget* row = list->childAt(10, kHeight - 40);
  ASSERT_NE(row, nullptr);
  while (row->parentWidget() != viewport()) row = row->parentWidget();
  const int fromBottom = viewport()->height() - row->geometry().bottom();
  list->resize(kWidth, kHeight - 100);
  EXPECT_EQ(viewport()->height() - row->geometry().bottom(), fromBottom);
}

TEST_F(ListFixture, AFlingUpKeepsGoingWhenAnOlderPageArrives) {
  open(2'000);
  auto* behavior = core::ui::ResilientScrollBehavior::install(list.get());
  const auto wheel = [&](Qt::ScrollPhase phase, int dy) {
    const QPointF at(50, 50);
    QWheelEvent event(at, viewport()->mapToGlobal(at), QPoint(0, dy), QPoint(0, dy), Qt::NoButton,
                      Qt::NoModifier, phase, false);
    QCoreApplication::sendEvent(viewport(), &event);
  };
  wheel(Qt::ScrollBegin, 0);
  for (int i = 0; i < 5; ++i) wheel(Qt::ScrollUpdate, 60);
  wheel(Qt::ScrollEnd, 0);
  ASSERT_TRUE(behavior->isSettling());

  const auto [key, top] = firstVisible();
  for (int i = 0; i < 20; ++i)
    rows.append(QStringLiteral("older-%1").arg(i), {"", "Older", "8:00"});
  list->setItems(rows.items());
  EXPECT_TRUE(behavior->isSettling());
  EXPECT_EQ(topOf(key), top);
  EXPECT_NEAR(behavior->pixels(), bar()->value(), 1);
}

// A scroll copies what the viewport drew and paints only what it uncovers, also with a button
// floating over the rows, which keeps its place above them, those built before the list was
// shown as well, and takes its clicks.
TEST_F(ListFixture, AScrollPaintsOnlyWhatItUncoversAndAnOverlayStaysOnTop) {
  for (const bool withOverlay : {false, true}) {
    rows = PlainMessageRows::generated(2'000);
    list = std::make_unique<MessageListView>(rows.builder());
    list->resize(kWidth, kHeight);
    QPointer<QPushButton> button;
    int clicks = 0;
    if (withOverlay) {
      button = new QPushButton("Floating");
      list->addOverlay(button);
      button->setGeometry(150, kHeight - 60, 120, 40);
      QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    }
    list->setItems(rows.items());
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    // Until a turn paints nothing.
    lumra::testing::waitUntil([&] {
      testing::PaintedArea area(viewport());
      lumra::testing::pumpEvents();
      return area.painted.isEmpty();
    });
    const QRect place = button ? button->geometry() : QRect();
    const auto overlayOnTop = [&] {
      QWidget* hit = viewport()->childAt(place.center());
      return hit == button || (hit && button->isAncestorOf(hit));
    };
    if (button) {
      EXPECT_TRUE(overlayOnTop());
    }
    // A step, then a jump that brings in only rows built after the button.
    for (const int step : {90, 3'000}) {
      testing::PaintedArea area(viewport());
      scrollUpBy(step);
      lumra::testing::pumpEvents();
      if (step < kHeight) {
        // The rows that came into view at the top, whole, and the button's place.
        const QRegion rows = area.painted - place - place.translated(0, step);
        EXPECT_LT(rows.boundingRect().bottom(), kHeight / 2) << withOverlay;
      }
      if (button) {
        EXPECT_EQ(button->geometry(), place) << step;
        EXPECT_TRUE(overlayOnTop()) << step;
      }
    }
    if (!button) continue;
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
  }
}

struct PagingFixture : ListFixture {
  int olderRequests = 0;
  core::Completer<> olderPage;
  // The contexts of the failures reported as uncaught.
  std::vector<std::string> uncaught;

  static QCoro::Task<> awaitPage(core::Completer<> page) { co_await page.wait(); }

  void SetUp() override {
    open(40);
    list->setOlderPageLoader([this] {
      ++olderRequests;
      return awaitPage(olderPage);
    });
    core::setUncaughtErrorHandler(
        [this](const std::string& context, std::exception_ptr) { uncaught.push_back(context); });
  }
  // A page still on its way arrives, so that no load is left waiting when the test ends.
  void TearDown() override {
    if (list) list->setHasOlderPage(false);
    olderPage.complete();
    lumra::testing::pumpEvents();
    core::setUncaughtErrorHandler(nullptr);
  }
  // Scrolls to the top of a list with older pages: the first one is asked for.
  void askForAnOlderPage() {
    bar()->setValue(0);
    list->setHasOlderPage(true);
    ASSERT_EQ(olderRequests, 1);
  }
};

TEST_F(PagingFixture, AsksForOneOlderPageAtATimeEvenWhileScrollingFast) {
  EXPECT_EQ(olderRequests, 0);
  list->setHasOlderPage(true);
  EXPECT_EQ(olderRequests, 0) << "far from the top";
  for (int i = 0; i < 20; ++i) {
    bar()->setValue(i % 2 ? 0 : 300);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(olderRequests, 1);

  // The page came in, but the top is still near: the next one is asked for.
  for (int i = 0; i < 5; ++i) rows.append(QStringLiteral("page-%1").arg(i), {"", "Older", "7:00"});
  list->setItems(rows.items());
  olderPage.complete();
  olderPage = {};
  lumra::testing::waitUntil([&] { return olderRequests == 2; });
}

TEST_F(PagingFixture, AFailedPageIsAskedForAgainOnlyOnceTheUserScrolls) {
  askForAnOlderPage();
  olderPage.fail(std::make_exception_ptr(std::runtime_error("offline")));
  lumra::testing::waitUntil([&] { return !uncaught.empty(); });
  olderPage = {};
  list->setItems(rows.items());
  lumra::testing::pumpEvents();
  EXPECT_EQ(olderRequests, 1);

  bar()->setValue(10);
  EXPECT_EQ(olderRequests, 2);
}

TEST_F(PagingFixture, APageThatFailsAfterItsListIsGoneReportsNothing) {
  askForAnOlderPage();
  list.reset();
  olderPage.fail(std::make_exception_ptr(std::runtime_error("offline")));
  olderPage = {};
  // The failure resumes the page's loader from the next turn of the event loop.
  lumra::testing::pumpEvents();
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(ListFixture, PageUpLoadsOlderPagesDownToTheFirstMessageAndPageDownReturnsToTheNewest) {
  open(30);
  int pages = 0;
  QString first;
  // Three older pages, each arriving a turn after it is asked for, as a chat's pages do.
  list->setOlderPageLoader([&]() -> QCoro::Task<> {
    co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    ++pages;
    for (int i = 0; i < 30; ++i) {
      first = QStringLiteral("page-%1-%2").arg(pages).arg(i);
      rows.append(first, {"Old", "An older message", "8:00"});
    }
    list->setItems(rows.items());
    list->setHasOlderPage(pages < 3);
  });
  list->setHasOlderPage(true);
  list->setFocus();
  lumra::testing::waitUntil([&] { return QApplication::focusWidget() == list.get(); });
  const auto press = [&](Qt::Key key) {
    QTest::keyClick(QApplication::focusWidget(), key);
    lumra::testing::waitUntil([&] { return list->isIdle(); });
  };
  for (int i = 0; i < 200 && !(list->rowOf(first) && topOf(first) >= 0); ++i) press(Qt::Key_PageUp);
  EXPECT_EQ(pages, 3);
  ASSERT_TRUE(list->rowOf(first) && topOf(first) >= 0) << "the first message is in view";
  for (int i = 0; i < 200 && !list->isAtBottom(); ++i) press(Qt::Key_PageDown);
  EXPECT_TRUE(list->isAtBottom());
}

TEST_F(ListFixture, ScrollsALoadedItemFarAboveIntoTheMiddleAndIgnoresAnUnknownOne) {
  open(10'000);
  EXPECT_TRUE(lumra::testing::await(list->scrollToItem("5000")));
  QWidget* row = list->rowOf("5000");
  ASSERT_NE(row, nullptr);
  EXPECT_NEAR(row->geometry().center().y(), viewport()->height() / 2, 1);

  const int value = bar()->value();
  EXPECT_FALSE(lumra::testing::await(list->scrollToItem("not-loaded")));
  EXPECT_EQ(bar()->value(), value);

  EXPECT_TRUE(lumra::testing::await(list->scrollToNewest()));
  EXPECT_TRUE(list->isAtBottom());
}

TEST_F(ListFixture, AScrollStillMovingWhenTheListGoesEndsUnreached) {
  open(1'000);
  ASSERT_TRUE(lumra::testing::await(list->scrollToItem("500")));
  auto scrolling = list->scrollToNewest();
  list.reset();
  EXPECT_FALSE(lumra::testing::await(std::move(scrolling)));
}

TEST_F(ListFixture, ASelectionAcrossThreeRowsCopiesTheirTextsInOrderWithoutTimesOrNames) {
  // Newest first: the rows read c, b, a from the top.
  rows.prepend("c", {"Carol", "third row text", "10:03"});
  rows.prepend("b", {"", "second row text", "10:02"});
  rows.prepend("a", {"Alice", "first row text", "10:01"});
  list = std::make_unique<MessageListView>(rows.builder());
  list->resize(kWidth, kHeight);
  list->setItems(rows.items());
  list->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));

  const auto textOf = [&](const char* key) {
    return list->rowOf(key)->findChild<SelectableText*>();
  };
  SelectableText* top = textOf("c");
  SelectableText* bottom = textOf("a");
  // From inside "third" to inside "first": the drag runs over the names and times.
  const QPoint start = top->mapTo(viewport(), QPoint(2, top->height() / 2));
  const int startOffset = top->offsetAt(QPoint(2, top->height() / 2));
  const QPoint end = bottom->mapTo(viewport(), QPoint(bottom->width() / 3, bottom->height() / 2));
  const int endOffset = bottom->offsetAt(QPoint(bottom->width() / 3, bottom->height() / 2));
  ASSERT_GT(endOffset, 0);

  QTest::mousePress(top, Qt::LeftButton, {}, top->mapFrom(viewport(), start));
  QTest::mouseMove(viewport(), (start + end) / 2);
  QTest::mouseMove(viewport(), end);
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, end);

  const QString expected = QString("third row text").mid(startOffset) + "\nsecond row text\n" +
                           QString("first row text").left(endOffset);
  EXPECT_EQ(list->selectedText(), expected);
  EXPECT_EQ(textOf("b")->selectedText(), "second row text");

  QApplication::clipboard()->clear();
  QTest::keyClick(list.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), expected);

  // A click clears it.
  QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_EQ(list->selectedText(), "");
  EXPECT_EQ(textOf("b")->selectedText(), "");
}

// A selection keeps the texts of its rows while they are out of view: it copies whole, and the
// rows built again on return show their part of it.
TEST_F(ListFixture, ASelectionSurvivesItsRowsScrollingOutOfViewAndCopiesWhole) {
  open(400);
  const auto textOf = [&](const char* key) {
    QWidget* row = list->rowOf(key);
    return row ? row->findChild<SelectableText*>() : nullptr;
  };
  // From the start of "Message 4" (higher up) to the end of "Message 1".
  SelectableText* top = textOf("4");
  SelectableText* bottom = textOf("1");
  ASSERT_TRUE(top && bottom);
  const QPoint start = top->mapTo(viewport(), QPoint(0, top->height() / 2));
  const QPoint end = bottom->mapTo(viewport(), QPoint(bottom->width() - 1, bottom->height() / 2));
  QTest::mousePress(viewport(), Qt::LeftButton, {}, start);
  QTest::mouseMove(viewport(), end);
  QTest::mouseRelease(viewport(), Qt::LeftButton, {}, end);
  QStringList texts;
  for (const char* key : {"4", "3", "2", "1"}) texts << rows.message(key).text;
  const QString expected = texts.join(u'\n');
  ASSERT_EQ(list->selectedText(), expected);

  bar()->setValue(0);
  deleteDropped();
  ASSERT_EQ(textOf("3"), nullptr);
  QApplication::clipboard()->clear();
  QTest::keyClick(list.get(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), expected);

  bar()->setValue(bar()->maximum());
  ASSERT_NE(textOf("3"), nullptr);
  EXPECT_EQ(textOf("3")->selectedText(), rows.message("3").text);
  EXPECT_EQ(list->selectedText(), expected);
}

}  // namespace
}  // namespace lumra::conversation
