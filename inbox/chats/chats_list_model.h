#pragma once

#include "inbox/chats/chats_list_controller.h"
#include "inbox/chats/dialog_list_model.h"

namespace lumra::inbox {

// The rows shown by a ChatsListController; a view asks for the next page through fetchMore.
// GUI thread only.
class ChatsListModel : public DialogListModel {
  Q_OBJECT
 public:
  explicit ChatsListModel(ChatsListController& controller, QObject* parent = nullptr);

  bool canFetchMore(const QModelIndex& parent) const override;
  void fetchMore(const QModelIndex& parent) override;
  bool isComposeRow(int row) const override;
  ChatsListController& controller() const { return _controller; }

 private:
  ChatsListController& _controller;
  core::Subscription _controllerSubscription;
};

}  // namespace lumra::inbox
