/*
 * Checks the item model that puts the controller's rows before a Qt list view. Changes flow from a
 * dialog or the controller through the model to the view as layout or data signals, while the view
 * asks for further pages as it scrolls. The tests count those signals and look at row positions.
 */
#include "inbox/chats/chats_list_model.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>

#include "core/ui/theme.h"
#include "inbox/chats/chats_list_view.h"
#include "testing/fake_chat_module/fake_chat_module.h"
#include "tests/support/test_support.h"

namespace lumra::inbox {
namespace {

using core::MessengerId;
using testing::waitUntil;

// Dialog "dN" starts at row N, as the dates fall by a minute each. The first merge shows all 45
// rows; a refresh starts again with pages of 20.
class ChatsListModelTest : public ::testing::Test {
 protected:
  ChatsListModelTest() {
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    for (int i = 0; i < 45; ++i) {
      auto dialog = module.makeDialog("d" + QString::number(i), "Chat " + QString::number(i));
      dialog->setDate(base.addSecs(-60 * i));
      dialogs.push_back(dialog);
    }
    controller.updateDialogs(dialogs);
  }

  testing::FakeChatModule module{MessengerId::imessage};
  DialogList dialogs;
  ChatsListController controller{[](const auto&) { return true; },
                                 [](const auto&) { return true; }};
  ChatsListModel model{controller};
};

TEST_F(ChatsListModelTest, ViewAsksForPagesAsItsEndComesIntoView) {
  DialogTile tile(core::ui::ChatsTextStyles(core::ui::appTheme()), core::DatePatterns::system());
  ChatsListView view(model, tile, {}, {});
  view.resize(300, 5 * tile.height());
  view.show();
  auto refreshing = controller.refresh();
  // Nothing here asks for a page, so the refresh can only end if the view does. Five rows are in
  // view, so it stops after one page.
  testing::await(std::move(refreshing));
  EXPECT_EQ(model.rowCount(), 20);

  view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
  waitUntil([&] { return model.rowCount() == 40; });
  EXPECT_EQ(model.dialogAt(39)->id(), module.id("d39"));
}

TEST_F(ChatsListModelTest, ReorderKeepsRowsAndMovesPersistentIndexes) {
  auto refreshing = controller.refresh();
  controller.requestNextPage();
  testing::await(std::move(refreshing));
  ASSERT_EQ(model.rowCount(), 20);
  // "d10" jumps from row 10 to the top, which shifts rows 0 to 9 down by one, so this index must
  // go from 5 to 6. A model reset would have invalidated it.
  const QPersistentModelIndex fifth = model.index(5);
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);

  dialogs[10]->setDate(QDateTime::currentDateTime());
  controller.updateDialogs(dialogs);
  waitUntil([&] { return model.dialogAt(0)->id() == module.id("d10"); });
  EXPECT_EQ(model.rowCount(), 20);
  EXPECT_EQ(resets.count(), 0);
  EXPECT_GE(layouts.count(), 1);
  EXPECT_EQ(fifth.row(), 6) << "the row follows its dialog";
}

TEST_F(ChatsListModelTest, DialogChangeRepaintsOnlyItsRowWhileInView) {
  waitUntil([&] { return model.rowCount() == 45; });
  DialogTile tile(core::ui::ChatsTextStyles(core::ui::appTheme()), core::DatePatterns::system());
  ChatsListView view(model, tile, {}, {});
  view.resize(300, 5 * tile.height());
  view.show();
  QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
  // Each call passes a count the dialog doesn't have yet, so it is a real change. The signals are
  // read right after it, without waiting.
  const auto changedRows = [&](int dialog, int unread) {
    changed.clear();
    dialogs[static_cast<std::size_t>(dialog)]->updateUnreadCount(unread);
    std::vector<int> rows;
    for (const auto& signal : changed) rows.push_back(signal.at(0).toModelIndex().row());
    return rows;
  };

  EXPECT_EQ(changedRows(4, 3), std::vector<int>{4});
  EXPECT_EQ(changedRows(30, 3), std::vector<int>{}) << "out of view: painted when scrolled in";

  // Scrolling is by pixel: rows 28 to 32 are now in view, so row 30 repaints and row 4 no longer
  // does.
  view.verticalScrollBar()->setValue(28 * tile.height());
  EXPECT_EQ(changedRows(30, 4), std::vector<int>{30});
  EXPECT_EQ(changedRows(4, 5), std::vector<int>{});
}

}  // namespace
}  // namespace lumra::inbox
