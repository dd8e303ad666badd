#pragma once

#include <QListView>
#include <functional>
#include <optional>
#include <vector>

#include "core/ui/menu.h"
#include "inbox/chats/dialog_list_model.h"
#include "inbox/chats/tile/dialog_tile.h"
#include "inbox/chats/tile/dialog_tile_delegate.h"

namespace lumra::inbox {

// A list of chat rows (the chat list, the search results): a list view over a DialogListModel
// whose rows are painted DialogTiles, with the row's context menu and dragging a row out. Asks
// a paged model for the next page when its last row comes into view.
class ChatsListView : public QListView {
  Q_OBJECT
 public:
  using MenuItems = std::function<std::vector<core::ui::MenuItem>(const DialogPtr&)>;

  ChatsListView(DialogListModel& model, DialogTile& tile, DialogTileDelegate::Actions actions,
                MenuItems menuItems, QWidget* parent = nullptr);

  DialogListModel& chatsModel() const { return _model; }
  DialogTileDelegate& tileDelegate() const { return *_delegate; }
  // The menu of the row at `row`, as a right click there would open it.
  std::vector<core::ui::MenuItem> menuItemsForRow(int row) const;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  DialogListModel& _model;
  DialogTile& _tile;
  DialogTileDelegate* _delegate;
  MenuItems _menuItems;
  // Asks for the next page while the rows shown do not reach the end of the view.
  void fetchWhileNotFull();
  // Tells the model which rows the viewport covers, so that only they follow their dialogs.
  void reportRowsInView();

  core::Subscription _openMenuDialog;
  core::Subscription _rowChanged;
  // Where the left button went down on a row, until it is released or a drag starts.
  std::optional<QPoint> _pressPosition;
};

}  // namespace lumra::inbox
