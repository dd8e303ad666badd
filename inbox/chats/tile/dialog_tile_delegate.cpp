#include "inbox/chats/tile/dialog_tile_delegate.h"

#include <QMouseEvent>

namespace lumra::inbox {

DialogTileDelegate::DialogTileDelegate(DialogListModel& model, DialogTile& tile, Actions actions,
                                       QObject* parent)
    : QStyledItemDelegate(parent), _model(model), _tile(tile), _actions(std::move(actions)) {
  // A new list shows its rows anew: a binding that failed is then tried again.
  connect(&_model, &DialogListModel::rowsSet, this, [this] { _shown.clear(); });
}

DialogTileOptions DialogTileDelegate::optionsFor(int row, bool hovered) const {
  const auto& dialog = _model.dialogAt(row);
  return {
      .selected = dialog.get() == _lifted || (_actions.isSelected && _actions.isSelected(*dialog)),
      .hovered = hovered,
      .showMessengerIconAlways =
          _actions.showMessengerIconAlways && _actions.showMessengerIconAlways(),
      .isCompose = _model.isComposeRow(row),
  };
}

void DialogTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const auto& dialog = _model.dialogAt(index.row());
  if (_actions.onShown && _shown.insert(dialog.get()).second) _actions.onShown(dialog);
  _tile.paint(*painter, option.rect, *dialog,
              optionsFor(index.row(), option.state.testFlag(QStyle::State_MouseOver)));
}

QSize DialogTileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return {option.rect.width(), _tile.height()};
}

bool DialogTileDelegate::editorEvent(QEvent* event, QAbstractItemModel*,
                                     const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event->type() != QEvent::MouseButtonRelease || !index.isValid()) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
    return false;
  const auto dialog = _model.dialogAt(index.row());
  if (_model.isComposeRow(index.row()) &&
      _tile.closeButtonRect(option.rect).contains(mouse->position().toPoint())) {
    if (_actions.onClose) _actions.onClose(dialog);
    return true;
  }
  if (_actions.onPressed) _actions.onPressed(dialog, index.row());
  return true;
}

}  // namespace lumra::inbox
