/*
 * Turns successive dialog lists into Qt model signals and watches the dialogs in view for content
 * changes. setRows compares old and new rows by pointer, then drops the surplus tail, rearranges
 * what remains and appends the rest, each step between its matching signals. A changed list or a
 * changed view range leads to watch, which adjusts the subscriptions; their notices arrive in
 * dialogChanged and become dataChanged for the matching rows.
 */
#include "inbox/chats/dialog_list_model.h"

#include <algorithm>
#include <unordered_set>

#include "core/aggregator/dialog_lookup.h"

namespace lumra::inbox {

DialogMimeData::DialogMimeData(DialogPtr dialog) : _dialog(std::move(dialog)) {
  setData(kMimeType, _dialog->id().value().toUtf8());
}

int DialogListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant DialogListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& dialog = dialogAt(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return dialog->primaryInfo()->title().value_or(QString());
    case kDialogRole:
      return dialog->id().value();
    default:
      return {};
  }
}

Qt::ItemFlags DialogListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList DialogListModel::mimeTypes() const {
  return {DialogMimeData::kMimeType};
}

QMimeData* DialogListModel::mimeData(const QModelIndexList& indexes) const {
  if (indexes.isEmpty() || !indexes.first().isValid()) return nullptr;
  // Only the first index is dragged. The payload shares ownership, so the dialog outlives its row
  // if the list changes during the drag.
  return new DialogMimeData(dialogAt(indexes.first().row()));
}

int DialogListModel::rowOf(const core::UnifiedObjectId& dialogId) const {
  return core::indexOfDialog(_rows, dialogId);
}

void DialogListModel::setRows(const DialogList& next) {
  const std::size_t shared = std::min(_rows.size(), next.size());
  std::size_t common = 0;
  while (common < shared && _rows[common] == next[common]) ++common;
  if (common == _rows.size() && common == next.size()) {
    Q_EMIT rowsSet();
    return;
  }

  // Rows A B C D becoming A C B share a prefix of 1: row 3 goes first, then A B C is reordered to
  // A C B, and an index held on B moves from row 1 to 2.
  if (next.size() < _rows.size()) {
    beginRemoveRows({}, static_cast<int>(next.size()), static_cast<int>(_rows.size()) - 1);
    _rows.resize(next.size());
    endRemoveRows();
  }
  if (common < _rows.size()) {
    // A reordering of the rows the view has: the view keeps its scroll position.
    Q_EMIT layoutAboutToBeChanged();
    // Taken after the signal, since views may save persistent indexes in response to it. The old
    // order must still be in _rows for the lookup below.
    const auto persistent = persistentIndexList();
    DialogList reordered(next.begin(), next.begin() + static_cast<std::ptrdiff_t>(_rows.size()));
    QModelIndexList moved;
    for (const auto& old : persistent) {
      const int row =
          core::indexOfDialog(reordered, _rows[static_cast<std::size_t>(old.row())]->id());
      moved << (row < 0 ? QModelIndex() : index(row));
    }
    _rows = std::move(reordered);
    changePersistentIndexList(persistent, moved);
    Q_EMIT layoutChanged();
  }
  if (next.size() > _rows.size()) {
    beginInsertRows({}, static_cast<int>(_rows.size()), static_cast<int>(next.size()) - 1);
    // The rows present already equal the start of next, so this only adds the tail; growing from 3
    // rows to 5 announces rows 3 to 4.
    _rows = next;
    endInsertRows();
  }
  watch();
  Q_EMIT rowsSet();
}

void DialogListModel::setRowsInView(int first, int last) {
  if (first == _firstInView && last == _lastInView) return;
  _firstInView = first;
  _lastInView = last;
  watch();
}

void DialogListModel::watch() {
  std::unordered_set<const core::UnifiedDialogEntity*> shown;
  const int first = std::max(_firstInView, 0);
  // The stored last row is inclusive, so the initial 0 and -1 give an empty range. Clamping to
  // rowCount covers a range left over from a longer list.
  const int end = std::min(_lastInView + 1, rowCount());
  for (int i = first; i < end; ++i) {
    const auto& row = _rows[static_cast<std::size_t>(i)];
    const auto* dialog = row.get();
    shown.insert(dialog);
    auto& watch = _watches[dialog];
    if (!watch.dialog.active())
      watch.dialog = row->addListener([this, dialog] { dialogChanged(dialog); });
    // A module may give the dialog a new title object; follow the current one.
    if (watch.infoObject != row->primaryInfo().get()) {
      watch.infoObject = row->primaryInfo().get();
      watch.info = row->primaryInfo()->addListener([this, dialog] { dialogChanged(dialog); });
    }
  }
  std::erase_if(_watches, [&](const auto& entry) { return !shown.contains(entry.first); });
}

void DialogListModel::dialogChanged(const core::UnifiedDialogEntity* dialog) {
  // The scan goes on after a match, so a dialog listed in several rows has each of them reported.
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    if (_rows[i].get() != dialog) continue;
    const auto changed = index(static_cast<int>(i));
    Q_EMIT dataChanged(changed, changed);
  }
}

}  // namespace lumra::inbox
