#pragma once

#include <QCoroTask>
#include <memory>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/observable.h"
#include "inbox/chats/chats_list_controller.h"
#include "inbox/chats/focusing_list_chats_wm.h"

namespace lumra::inbox {

// Feeds the chat list from the aggregator's merged dialogs. GUI thread only.
class ChatsViewWm {
 public:
  ChatsViewWm(core::ChatModulesAggregator& aggregator, FocusingListChatsWm& focusing,
              ChatsListController::DialogTest isInSelectedSplitInbox,
              ChatsListController::DialogTest matchesUnreadFilter);

  const DialogList& allChats() const { return *_aggregator.dialogs().value(); }
  core::ValueNotifier<core::ChatModulesAggregator::DialogListPtr>& allChatsNotifier() {
    return _aggregator.dialogs();
  }
  // Created on first use.
  ChatsListController& chatsListController();
  const DialogList& filteredChats() { return chatsListController().filteredChats(); }

  // A focused dialog that has left both the merged list and the compose chats loses the
  // focus; then the list merges the merged dialogs.
  void updateChats();
  // Follows the merged list, starting with the list as it is now.
  void initChatsWm();
  void disposeChatsWm();

  // Read by the user.
  QCoro::Task<> onMarkRead(core::UnifiedObjectId dialogId);

 private:
  bool isListed(const core::UnifiedObjectId& dialogId);

  core::ChatModulesAggregator& _aggregator;
  FocusingListChatsWm& _focusing;
  ChatsListController::DialogTest _isInSelectedSplitInbox;
  ChatsListController::DialogTest _matchesUnreadFilter;
  std::unique_ptr<ChatsListController> _controller;
  core::Subscription _allChatsSubscription;
};

}  // namespace lumra::inbox
