#include "inbox/chats/chats_view_wm.h"

#include <algorithm>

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
  const auto matches = [&](const DialogPtr& dialog) { return dialog->id() == dialogId; };
  const auto& compose = chatsListController().input().composeDialogs;
  return std::any_of(allChats().begin(), allChats().end(), matches) ||
         std::any_of(compose.begin(), compose.end(), matches);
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
