/*
 * Mirrors the controller's rows into the item model on each change it reports, and passes the
 * view's page requests back to it. The controller must outlive the model.
 */
#include "inbox/chats/chats_list_model.h"

namespace lumra::inbox {

ChatsListModel::ChatsListModel(ChatsListController& controller, QObject* parent)
    : DialogListModel(parent), _controller(controller) {
  _controllerSubscription = _controller.listen([this] { setRows(_controller.items()); });
  setRows(_controller.items());
}

bool ChatsListModel::canFetchMore(const QModelIndex& parent) const {
  // Offers nothing while a page is loading, so a view that asks again starts no second request.
  return !parent.isValid() && _controller.nextPageKey() && !_controller.isLoading();
}

void ChatsListModel::fetchMore(const QModelIndex& parent) {
  if (canFetchMore(parent)) _controller.requestNextPage();
}

bool ChatsListModel::isComposeRow(int row) const {
  return _controller.isComposeDialog(*dialogAt(row));
}

}  // namespace lumra::inbox
