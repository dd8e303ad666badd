#pragma once

#include <QAbstractListModel>
#include <QMimeData>
#include <unordered_map>

#include "core/observable.h"
#include "inbox/chats/chats_list_controller.h"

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

// The rows shown by a ChatsListController as a Qt list model, so that a view builds only the
// visible rows. Follows the controller with the smallest change it can describe (rows appended,
// rows dropped at the end, or a reordering that keeps the view's scroll position), and reports
// a row's content change when its dialog or the dialog's title and picture notify. A view asks
// for the next page through fetchMore. GUI thread only.
class ChatsListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  static constexpr int kDialogRole = Qt::UserRole + 1;

  explicit ChatsListModel(ChatsListController& controller, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

  const DialogPtr& dialogAt(int row) const { return _rows.at(static_cast<std::size_t>(row)); }
  // The row showing this dialog, -1 when none.
  int rowOf(const core::UnifiedObjectId& dialogId) const;
  bool isComposeRow(int row) const;
  ChatsListController& controller() const { return _controller; }

 private:
  void sync();
  void watch();
  void dialogChanged(const core::UnifiedDialogEntity* dialog);

  struct Watch {
    core::Subscription dialog;
    core::Subscription info;
    const void* infoObject = nullptr;
  };

  ChatsListController& _controller;
  DialogList _rows;
  core::Subscription _controllerSubscription;
  std::unordered_map<const core::UnifiedDialogEntity*, Watch> _watches;
};

}  // namespace lumra::inbox
