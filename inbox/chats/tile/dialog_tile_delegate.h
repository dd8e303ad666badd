#pragma once

#include <QStyledItemDelegate>
#include <functional>
#include <unordered_set>

#include "inbox/chats/dialog_list_model.h"
#include "inbox/chats/tile/dialog_tile.h"

namespace lumra::inbox {

// Paints each visible row of a DialogListModel with a DialogTile and turns clicks into the
// row's press or, on a compose draft's close button, its close action.
class DialogTileDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  struct Actions {
    // Whether the row of this dialog is drawn as the selected one.
    std::function<bool(const core::UnifiedDialogEntity&)> isSelected;
    std::function<bool()> showMessengerIconAlways;
    std::function<void(const DialogPtr&, int row)> onPressed;
    std::function<void(const DialogPtr&)> onClose;
    // The first paint of a row since the list was last set: the dialog may load what it shows
    // beside the module's data.
    std::function<void(const DialogPtr&)> onShown;
    // Holds the dragged dialog while a drag hovers a split inbox tab; may be null.
    core::ValueNotifier<DialogPtr>* draggedOver = nullptr;
  };

  DialogTileDelegate(DialogListModel& model, DialogTile& tile, Actions actions,
                     QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

  const Actions& actions() const { return _actions; }
  DialogTileOptions optionsFor(int row, bool hovered) const;
  // The row a drag has lifted, drawn as selected until the drag ends.
  void setLiftedRow(const core::UnifiedDialogEntity* dialog) { _lifted = dialog; }

 private:
  DialogListModel& _model;
  DialogTile& _tile;
  Actions _actions;
  const core::UnifiedDialogEntity* _lifted = nullptr;
  // The dialogs whose rows were painted since the list was set: each is shown once, not at
  // every paint.
  mutable std::unordered_set<const core::UnifiedDialogEntity*> _shown;
};

}  // namespace lumra::inbox
