#pragma once

#include <QPixmap>
#include <QWidget>

#include "inbox/chats/chats_list_model.h"
#include "inbox/chats/tile/dialog_tile.h"
#include "inbox/chats/tile/drag_feedback.h"

namespace lumra::inbox {

// A chat row as a drag source: the payload is the dialog, the image the row drawn as selected,
// 300 px wide, its top-left corner at the pointer, shrinking to 100 px over a split inbox tab.
// Drops are handled by the split inbox tabs.
class DraggableDialogTile {
 public:
  static constexpr int kDragWidth = DragFeedback::kWidth;

  static QPixmap dragImage(DialogTile& tile, const core::UnifiedDialogEntity& dialog,
                           DialogTileOptions options, qreal devicePixelRatio = 1.0);
  // Runs the drag until it ends. `draggedOver` holds the dialog while the drag hovers a split
  // inbox tab (null: the image keeps its width).
  static Qt::DropAction drag(QWidget* source, DialogTile& tile, const DialogPtr& dialog,
                             DialogTileOptions options,
                             core::ValueNotifier<DialogPtr>* draggedOver = nullptr);
};

}  // namespace lumra::inbox
