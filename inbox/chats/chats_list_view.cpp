#include "inbox/chats/chats_list_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include "core/ui/context_menu.h"
#include "core/ui/overlay.h"
#include "inbox/chats/tile/draggable_dialog_tile.h"

namespace lumra::inbox {

ChatsListView::ChatsListView(DialogListModel& model, DialogTile& tile,
                             DialogTileDelegate::Actions actions, MenuItems menuItems,
                             QWidget* parent)
    : QListView(parent),
      _model(model),
      _tile(tile),
      _delegate(new DialogTileDelegate(model, tile, std::move(actions), this)),
      _menuItems(std::move(menuItems)) {
  setModel(&_model);
  setItemDelegate(_delegate);
  setUniformItemSizes(true);
  setMouseTracking(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  viewport()->setAutoFillBackground(false);
  setStyleSheet("QListView { background: transparent; }");
  // A list reset to no rows has nothing to scroll: Qt would never ask for its first page.
  connect(&_model, &DialogListModel::rowsSet, this,
          [this] { QTimer::singleShot(0, this, [this] { fetchWhileNotFull(); }); });
  // Rich texts finish later: repaint the row that waits for one.
  _rowChanged = _tile.onRowChanged([this](const core::UnifiedObjectId& dialogId) {
    if (const int row = _model.rowOf(dialogId); row >= 0) update(_model.index(row));
  });
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { reportRowsInView(); });
  reportRowsInView();
}

void ChatsListView::reportRowsInView() {
  // Rows are of one height, top to bottom, scrolled by pixel.
  const int offset = verticalScrollBar()->value();
  _model.setRowsInView(offset / _tile.height(),
                       (offset + viewport()->height() - 1) / _tile.height());
}

void ChatsListView::resizeEvent(QResizeEvent* event) {
  QListView::resizeEvent(event);
  reportRowsInView();
}

void ChatsListView::fetchWhileNotFull() {
  const int rows = _model.rowCount();
  const bool full = rows > 0 && visualRect(_model.index(rows - 1)).bottom() > viewport()->height();
  if (!full && _model.canFetchMore({})) _model.fetchMore({});
}

std::vector<core::ui::MenuItem> ChatsListView::menuItemsForRow(int row) const {
  if (!_menuItems || row < 0 || row >= _model.rowCount()) return {};
  return _menuItems(_model.dialogAt(row));
}

void ChatsListView::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() != QContextMenuEvent::Mouse) return;
  const QModelIndex index = indexAt(event->pos());
  if (!index.isValid()) return;
  const DialogPtr dialog = _model.dialogAt(index.row());
  auto* menu = new core::ui::PopupMenu(
      this, core::ui::toWindow(viewport(), core::ui::ContextMenu::menuPosition(event->pos())),
      _menuItems(dialog));
  // The items follow the dialog while the menu is open ("Mute" becomes "Unmute").
  _openMenuDialog =
      dialog->addListener([this, menu, dialog] { menu->setItems(_menuItems(dialog)); });
  connect(menu, &core::ui::OverlayEntry::dismissed, this, [this] { _openMenuDialog.cancel(); });
  event->accept();
}

void ChatsListView::mousePressEvent(QMouseEvent* event) {
  _pressPosition.reset();
  if (event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid())
    _pressPosition = event->position().toPoint();
  QListView::mousePressEvent(event);
}

// Rows cannot be selected and the item view drags only selected rows, so the drag of a row
// starts here, once the pointer has left the press position by the drag distance.
void ChatsListView::mouseMoveEvent(QMouseEvent* event) {
  if (_pressPosition && (event->buttons() & Qt::LeftButton) &&
      (event->position().toPoint() - *_pressPosition).manhattanLength() >=
          QApplication::startDragDistance()) {
    startDrag(Qt::CopyAction | Qt::MoveAction);
    _pressPosition.reset();
    return;
  }
  QListView::mouseMoveEvent(event);
}

void ChatsListView::mouseReleaseEvent(QMouseEvent* event) {
  _pressPosition.reset();
  QListView::mouseReleaseEvent(event);
}

void ChatsListView::startDrag(Qt::DropActions) {
  if (!_pressPosition) return;
  const QModelIndex pressed = indexAt(*_pressPosition);
  if (!pressed.isValid()) return;
  const DialogPtr dialog = _model.dialogAt(pressed.row());
  _delegate->setLiftedRow(dialog.get());
  viewport()->update();
  DraggableDialogTile::drag(this, _tile, dialog, _delegate->optionsFor(pressed.row(), false),
                            _delegate->actions().draggedOver);
  _delegate->setLiftedRow(nullptr);
  viewport()->update();
}

}  // namespace lumra::inbox
