#pragma once

#include <QListView>
#include <functional>
#include <vector>

#include "core/ui/menu.h"
#include "inbox/chats/chats_list_model.h"
#include "inbox/chats/tile/dialog_tile.h"
#include "inbox/chats/tile/dialog_tile_delegate.h"

namespace lumra::inbox {

// The chat list: a list view over a ChatsListModel whose rows are painted DialogTiles, with
// the row's context menu and dragging a row out. Asks for the next page when its last row
// comes into view.
class ChatsListView : public QListView {
  Q_OBJECT
 public:
  using MenuItems = std::function<std::vector<core::ui::MenuItem>(const DialogPtr&)>;

  ChatsListView(ChatsListModel& model, DialogTile& tile, DialogTileDelegate::Actions actions,
                MenuItems menuItems, QWidget* parent = nullptr);

  ChatsListModel& chatsModel() const { return _model; }
  DialogTileDelegate& tileDelegate() const { return *_delegate; }
  // The menu of the row at `row`, as a right click there would open it.
  std::vector<core::ui::MenuItem> menuItemsForRow(int row) const;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  ChatsListModel& _model;
  DialogTile& _tile;
  DialogTileDelegate* _delegate;
  MenuItems _menuItems;
  // Asks for the next page while the rows shown do not reach the end of the view.
  void fetchWhileNotFull();

  core::Subscription _openMenuDialog;
  core::Subscription _controllerChanges;
  QPoint _pressPosition;
};

}  // namespace lumra::inbox
