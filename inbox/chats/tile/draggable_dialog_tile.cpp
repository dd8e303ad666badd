#include "inbox/chats/tile/draggable_dialog_tile.h"

#include <QDrag>
#include <QPainter>

namespace lumra::inbox {

QPixmap DraggableDialogTile::dragImage(DialogTile& tile, const core::UnifiedDialogEntity& dialog,
                                       DialogTileOptions options, qreal devicePixelRatio) {
  options.selected = true;
  options.hovered = false;
  const QSize size(kDragWidth, tile.height());
  QPixmap image(size * devicePixelRatio);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  tile.paint(painter, QRect(QPoint(), size), dialog, options);
  return image;
}

Qt::DropAction DraggableDialogTile::drag(QWidget* source, DialogTile& tile, const DialogPtr& dialog,
                                         DialogTileOptions options) {
  auto* drag = new QDrag(source);
  drag->setMimeData(new DialogMimeData(dialog));
  drag->setPixmap(dragImage(tile, *dialog, options, source->devicePixelRatioF()));
  drag->setHotSpot(QPoint(0, 0));
  return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

}  // namespace lumra::inbox
