/*
 * Connects the aggregator's merged dialogs to the chat list and keeps the keyboard focus
 * consistent with them. A change notice, or the first call from initChatsWm, runs updateChats,
 * which checks the focused dialog and then hands the merged list to the lazily made controller.
 * Cancelling the subscription ends this flow, while the controller stays.
 */
#include "inbox/chats/chats_view_wm.h"

#include "core/aggregator/dialog_lookup.h"

namespace lumra::inbox {

ChatsViewWm::ChatsViewWm(core::ChatModulesAggregator& aggregator, FocusingListChatsWm& focusing,
                         ChatsListController::DialogTest isInSelectedSplitInbox,
                         ChatsListController::DialogTest matchesUnreadFilter)
    : _aggregator(aggregator),
      _focusing(focusing),
      _isInSelectedSplitInbox(std::move(isInSelectedSplitInbox)),
      _matchesUnreadFilter(std::move(matchesUnreadFilter)) {}

ChatsListController& ChatsViewWm::chatsListController() {
  if (!_controller)
    _controller =
        std::make_unique<ChatsListController>(_isInSelectedSplitInbox, _matchesUnreadFilter);
  return *_controller;
}

bool ChatsViewWm::isListed(const core::UnifiedObjectId& dialogId) {
  // Compose dialogs come from the controller's input rather than the aggregator, so without the
  // second lookup a focused draft would lose its focus on the next merge.
  return core::indexOfDialog(allChats(), dialogId) >= 0 ||
         core::indexOfDialog(chatsListController().input().composeDialogs, dialogId) >= 0;
}

void ChatsViewWm::updateChats() {
  if (const auto& focused = _focusing.focusedDialog().value(); focused && !isListed(focused->id()))
    _focusing.focusIndex(std::nullopt);
  chatsListController().updateDialogs(allChats());
}

void ChatsViewWm::initChatsWm() {
  _allChatsSubscription = allChatsNotifier().listen([this](const auto&) { updateChats(); });
  // A page opened after the modules published their chats would otherwise stay empty until
  // the next change.
  updateChats();
}

void ChatsViewWm::disposeChatsWm() {
  _allChatsSubscription.cancel();
}

QCoro::Task<> ChatsViewWm::onMarkRead(core::UnifiedObjectId dialogId) {
  auto mark = _aggregator.markDialogRead(std::move(dialogId));
  co_await std::move(mark);
}

}  // namespace lumra::inbox
