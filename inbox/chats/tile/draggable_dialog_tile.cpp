#include "inbox/chats/tile/draggable_dialog_tile.h"

#include <QDrag>
#include <QPainter>
#include <QTimer>

namespace lumra::inbox {

namespace {
// One frame: the image keeps up with the pointer.
constexpr std::chrono::milliseconds kFollowInterval{16};
}  // namespace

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
                                         DialogTileOptions options,
                                         core::ValueNotifier<DialogPtr>* draggedOver) {
  // The platform keeps a drag's image as it started; the image that changes its width is ours.
  DragFeedback feedback(dragImage(tile, *dialog, options, source->devicePixelRatioF()), dialog,
                        draggedOver);
  feedback.followPointer();
  feedback.show();
  QTimer follow;
  QObject::connect(&follow, &QTimer::timeout, &feedback, &DragFeedback::followPointer);
  follow.start(kFollowInterval);
  QPixmap none(1, 1);
  none.fill(Qt::transparent);
  auto* drag = new QDrag(source);
  drag->setMimeData(new DialogMimeData(dialog));
  drag->setPixmap(none);
  drag->setHotSpot(QPoint(0, 0));
  return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

}  // namespace lumra::inbox
