#pragma once

#include <QAbstractListModel>
#include <QMimeData>
#include <unordered_map>

#include "core/observable.h"
#include "inbox/chats/dialog_order.h"

namespace lumra::inbox {

// A drag of one chat row; the payload is the dialog itself.
class DialogMimeData : public QMimeData {
  Q_OBJECT
 public:
  static constexpr char kMimeType[] = "application/x-lumra-dialog";
  explicit DialogMimeData(DialogPtr dialog);
  const DialogPtr& dialog() const { return _dialog; }

 private:
  DialogPtr _dialog;
};

// Rows of dialogs as a Qt list model, so that a view builds only the visible rows. Follows each
// new list with the smallest change it can describe (rows appended, rows dropped at the end, or
// a reordering that keeps the view's scroll position), and reports a row's content change when
// its dialog or the dialog's title and picture notify, for the rows in view only: a row scrolled
// into view is painted afresh anyway, and with thousands of dialogs a subscription per row would
// cost more than the rows shown. GUI thread only.
class DialogListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int kDialogRole = Qt::UserRole + 1;

  explicit DialogListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

  void setRows(const DialogList& next);
  const DialogPtr& dialogAt(int row) const { return _rows.at(static_cast<std::size_t>(row)); }
  // The row showing this dialog, -1 when none.
  int rowOf(const core::UnifiedObjectId& dialogId) const;
  // The rows the view shows now (first and last, inclusive; first > last for none): only these
  // report their changes. None until a view tells.
  void setRowsInView(int first, int last);
  // A compose draft's row, drawn with its close button.
  virtual bool isComposeRow(int) const { return false; }

 Q_SIGNALS:
  // Every new list, also one that changes no row.
  void rowsSet();

 private:
  void watch();
  void dialogChanged(const core::UnifiedDialogEntity* dialog);

  struct Watch {
    core::Subscription dialog;
    core::Subscription info;
    const void* infoObject = nullptr;
  };

  DialogList _rows;
  int _firstInView = 0;
  int _lastInView = -1;
  std::unordered_map<const core::UnifiedDialogEntity*, Watch> _watches;
};

}  // namespace lumra::inbox
