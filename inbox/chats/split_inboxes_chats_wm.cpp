#include "inbox/chats/split_inboxes_chats_wm.h"

#include <algorithm>
#include <map>

namespace lumra::inbox {

SplitInboxesChatsWm::SplitInboxesChatsWm(
    core::ChatModulesAggregator& aggregator, features::SplitInboxesRepository& splitInboxes,
    std::function<bool(const core::UnifiedObjectId&)> isDialogImportant,
    std::function<void()> refreshChats)
    : _aggregator(aggregator),
      _splitInboxes(splitInboxes),
      _isDialogImportant(std::move(isDialogImportant)),
      _refreshChats(std::move(refreshChats)) {}

bool SplitInboxesChatsWm::isInSelectedSplitInbox(const core::UnifiedDialogEntity& dialog) const {
  return isInSplitInbox(dialog, _selectedFilterTab.value());
}

bool SplitInboxesChatsWm::isInSplitInbox(const core::UnifiedDialogEntity& dialog,
                                         const ChatsTabFilter& tab) const {
  if (const auto* inbox = std::get_if<ChatsTabFilterSplitInbox>(&tab))
    return _memberships.value(dialog.id().value()).contains(inbox->splitInbox.id);
  if (std::holds_alternative<ChatsTabFilterGroups>(tab)) return dialog.isGroup();
  if (std::holds_alternative<ChatsTabFilterPersonal>(tab)) return dialog.isUser();
  if (std::holds_alternative<ChatsTabFilterImportant>(tab)) return _isDialogImportant(dialog.id());
  return dialog.messengerId() == std::get<ChatsTabFilterMessenger>(tab).messengerId;
}

void SplitInboxesChatsWm::updateUnreadInSplitInboxCount(bool force) {
  if (force) return _updateUnreadInSplitInboxCount();
  _counterThrottle.call([this] { _updateUnreadInSplitInboxCount(); });
}

void SplitInboxesChatsWm::_updateUnreadInSplitInboxCount() {
  int important = 0, personal = 0, groups = 0;
  std::map<core::MessengerId, int> byMessenger;
  std::map<qint64, int> bySplitInbox;
  for (const auto& dialog : *_aggregator.dialogs().value()) {
    if (dialog->unreadCount().value_or(0) <= 0) continue;
    if (_isDialogImportant(dialog->id())) ++important;
    if (dialog->isUser()) {
      ++personal;
    } else if (dialog->isGroup()) {
      ++groups;
    }
    ++byMessenger[dialog->messengerId()];
    for (const qint64 inbox : _memberships.value(dialog->id().value())) ++bySplitInbox[inbox];
  }

  _tabCounters.addById(ChatsTabFilterImportant{}, important);
  _tabCounters.addById(ChatsTabFilterPersonal{}, personal);
  _tabCounters.addById(ChatsTabFilterGroups{}, groups);
  const auto& tabs = _chatsFilters.value();
  for (const auto messengerId : _aggregator.getMessengerIdsFromActiveModules()) {
    const ChatsTabFilter tab = ChatsTabFilterMessenger{messengerId};
    if (std::find(tabs.begin(), tabs.end(), tab) != tabs.end())
      _tabCounters.addById(tab, byMessenger[messengerId]);
  }
  if (const auto& inboxes = _splitInboxes.splitInboxes().data()) {
    for (const auto& inbox : *inboxes)
      _tabCounters.addById(ChatsTabFilterSplitInbox{inbox}, bySplitInbox[inbox.id]);
  }
}

void SplitInboxesChatsWm::_onSplitInboxChatsChanged() {
  _memberships.clear();
  if (const auto& memberships = _splitInboxes.splitInboxChats().data()) {
    for (const auto& membership : *memberships)
      _memberships[membership.chatId.value()].insert(membership.splitInboxId);
  }
  _refreshChats();
}

void SplitInboxesChatsWm::initSplitInboxesWm() {
  auto& memberships = _splitInboxes.splitInboxChats();
  _membershipsSubscription = memberships.addListener([this] { _onSplitInboxChatsChanged(); });
  _membershipsCountSubscription =
      memberships.addListener([this] { updateUnreadInSplitInboxCount(); });
  _allChatsCountSubscription =
      _aggregator.dialogs().listen([this](const auto&) { updateUnreadInSplitInboxCount(); });
  _onSplitInboxChatsChanged();
  updateUnreadInSplitInboxCount();
}

void SplitInboxesChatsWm::disposeSplitInboxesWm() {
  _membershipsSubscription.cancel();
  _membershipsCountSubscription.cancel();
  _allChatsCountSubscription.cancel();
  _counterThrottle.cancel();
}

}  // namespace lumra::inbox
