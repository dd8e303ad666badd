#pragma once

#include <QPixmap>
#include <QWidget>

#include "inbox/chats/chats_list_model.h"
#include "inbox/chats/tile/dialog_tile.h"

namespace lumra::inbox {

// A chat row as a drag source: the payload is the dialog, the image the row drawn as selected,
// 300 px wide, its top-left corner at the pointer. Drops are handled by the split inbox tabs.
class DraggableDialogTile {
 public:
  static constexpr int kDragWidth = 300;

  static QPixmap dragImage(DialogTile& tile, const core::UnifiedDialogEntity& dialog,
                           DialogTileOptions options, qreal devicePixelRatio = 1.0);
  // Runs the drag until it ends.
  static Qt::DropAction drag(QWidget* source, DialogTile& tile, const DialogPtr& dialog,
                             DialogTileOptions options);
};

}  // namespace lumra::inbox
