#include "inbox/chats/split_inboxes_chats_wm.h"

#include <algorithm>
#include <map>

#include "core/fire_and_forget.h"

namespace lumra::inbox {

SplitInboxesChatsWm::SplitInboxesChatsWm(core::ChatModulesAggregator& aggregator,
                                         features::SplitInboxesRepository& splitInboxes,
                                         Hooks hooks)
    : _aggregator(aggregator), _splitInboxes(splitInboxes), _hooks(std::move(hooks)) {}

std::optional<features::SplitInboxModel> SplitInboxesChatsWm::selectedSplitInbox() const {
  if (const auto* inbox = std::get_if<ChatsTabFilterSplitInbox>(&_selectedFilterTab.value()))
    return inbox->splitInbox;
  return std::nullopt;
}

bool SplitInboxesChatsWm::isInSelectedSplitInbox(const core::UnifiedDialogEntity& dialog) const {
  return isInSplitInbox(dialog, _selectedFilterTab.value());
}

bool SplitInboxesChatsWm::isInSplitInbox(const core::UnifiedDialogEntity& dialog,
                                         const ChatsTabFilter& tab) const {
  if (const auto* inbox = std::get_if<ChatsTabFilterSplitInbox>(&tab))
    return _memberships.value(dialog.id().value()).contains(inbox->splitInbox.id);
  if (std::holds_alternative<ChatsTabFilterGroups>(tab)) return dialog.isGroup();
  if (std::holds_alternative<ChatsTabFilterPersonal>(tab)) return dialog.isUser();
  if (std::holds_alternative<ChatsTabFilterImportant>(tab))
    return _hooks.isDialogImportant && _hooks.isDialogImportant(dialog.id());
  return dialog.messengerId() == std::get<ChatsTabFilterMessenger>(tab).messengerId;
}

QCoro::Task<> SplitInboxesChatsWm::selectFilterTab(ChatsTabFilter filter) {
  const std::weak_ptr<const bool> alive = _alive;
  _selectedFilterTab.set(filter);
  if (_hooks.initialCommandData) _hooks.initialCommandData->splitInbox = selectedSplitInbox();
  if (_hooks.scrollToTop) _hooks.scrollToTop();
  if (_hooks.refreshChats) {
    auto refresh = _hooks.refreshChats();
    co_await std::move(refresh);
  }
  if (!alive.lock()) co_return;
  if (_hooks.focusFirstIfChatSelected) _hooks.focusFirstIfChatSelected();
  if (_hooks.analytics) _hooks.analytics->changedSplitInboxFilterEvent(filterTypeName(filter));
}

QCoro::Task<> SplitInboxesChatsWm::selectByOffset(int offset) {
  const auto& tabs = _chatsFilters.value();
  if (tabs.empty()) co_return;
  const int count = static_cast<int>(tabs.size());
  const auto found = std::find(tabs.begin(), tabs.end(), _selectedFilterTab.value());
  const int next = found == tabs.end() ? (offset > 0 ? 0 : count - 1)
                                       : (static_cast<int>(found - tabs.begin()) + offset + count) %
                                             count;
  auto select = selectFilterTab(tabs[static_cast<std::size_t>(next)]);
  co_await std::move(select);
}

QCoro::Task<> SplitInboxesChatsWm::openNextFilter() {
  return selectByOffset(1);
}

QCoro::Task<> SplitInboxesChatsWm::openPreviousFilter() {
  return selectByOffset(-1);
}

QCoro::Task<> SplitInboxesChatsWm::addChatToSplitInbox(features::SplitInboxModel splitInbox,
                                                       DialogPtr dialog) {
  const std::weak_ptr<const bool> alive = _alive;
  auto add = _splitInboxes.addChatToSplitInbox(splitInbox, std::move(dialog));
  co_await std::move(add);
  if (!alive.lock()) co_return;
  auto select = selectFilterTab(ChatsTabFilterSplitInbox{std::move(splitInbox)});
  co_await std::move(select);
}

QCoro::Task<> SplitInboxesChatsWm::removeChatFromSplitInbox(features::SplitInboxModel splitInbox,
                                                            DialogPtr dialog) {
  const std::weak_ptr<const bool> alive = _alive;
  auto remove = _splitInboxes.removeChatFromSplitInbox(splitInbox, std::move(dialog));
  co_await std::move(remove);
  if (!alive.lock()) co_return;
  auto select = selectFilterTab(ChatsTabFilterSplitInbox{std::move(splitInbox)});
  co_await std::move(select);
}

void SplitInboxesChatsWm::onChatInSplitInboxTargetMoved(DialogPtr dialog,
                                                        features::SplitInboxModel splitInbox) {
  if (_selectedFilterTab.value() == ChatsTabFilter(ChatsTabFilterSplitInbox{splitInbox})) return;
  _dialogDraggedOverTab.set(std::move(dialog));
  _tabBeforeHover = _selectedFilterTab.value();
  core::fireAndForget(selectFilterTab(ChatsTabFilterSplitInbox{std::move(splitInbox)}),
                      "SplitInboxesChatsWm.selectFilterTab");
}

void SplitInboxesChatsWm::onChatInSplitInboxTargetLeft() {
  if (!_tabBeforeHover) return;
  _dialogDraggedOverTab.set(nullptr);
  const ChatsTabFilter previous = *_tabBeforeHover;
  _tabBeforeHover.reset();
  core::fireAndForget(selectFilterTab(previous), "SplitInboxesChatsWm.selectFilterTab");
}

void SplitInboxesChatsWm::onChatDroppedOnSplitInbox(DialogPtr dialog,
                                                    features::SplitInboxModel splitInbox) {
  core::fireAndForget(addChatToSplitInbox(std::move(splitInbox), std::move(dialog)),
                      "SplitInboxesChatsWm.addChatToSplitInbox");
  clearTemporarySplitInbox();
  _dialogDraggedOverTab.set(nullptr);
}

void SplitInboxesChatsWm::clearTemporarySplitInbox() {
  _tabBeforeHover.reset();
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
    if (_hooks.isDialogImportant && _hooks.isDialogImportant(dialog->id())) ++important;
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
  if (_hooks.refreshChats) core::fireAndForget(_hooks.refreshChats(), "ChatsListController.refresh");
}

void SplitInboxesChatsWm::_onSplitInboxesChanged() {
  TabSet tabs;
  for (const auto& tab : _chatsFilters.value())
    if (!std::holds_alternative<ChatsTabFilterSplitInbox>(tab)) tabs.push_back(tab);
  if (const auto& inboxes = _splitInboxes.splitInboxes().data()) {
    for (const auto& inbox : *inboxes) tabs.push_back(ChatsTabFilterSplitInbox{inbox});
  }
  _chatsFilters.set(std::move(tabs));
}

void SplitInboxesChatsWm::_onChatModuleStatusChanged() {
  TabSet tabs;
  for (const auto messengerId : _aggregator.getMessengerIdsFromActiveModules()) {
    auto* module = _aggregator.getModuleByMessengerId(messengerId);
    if (module && module->status().value() == core::ChatModuleStatus::ready)
      tabs.push_back(ChatsTabFilterMessenger{messengerId});
  }
  for (const auto& tab : _chatsFilters.value())
    if (!std::holds_alternative<ChatsTabFilterMessenger>(tab)) tabs.push_back(tab);
  _chatsFilters.set(std::move(tabs));
  // A messenger's tab that appears now was not there to take its count.
  updateUnreadInSplitInboxCount();
}

void SplitInboxesChatsWm::initSplitInboxesWm() {
  auto& memberships = _splitInboxes.splitInboxChats();
  _membershipsSubscription = memberships.addListener([this] { _onSplitInboxChatsChanged(); });
  _membershipsCountSubscription =
      memberships.addListener([this] { updateUnreadInSplitInboxCount(); });
  _allChatsCountSubscription =
      _aggregator.dialogs().listen([this](const auto&) { updateUnreadInSplitInboxCount(); });
  _splitInboxesSubscription =
      _splitInboxes.splitInboxes().addListener([this] { _onSplitInboxesChanged(); });
  _onSplitInboxChatsChanged();
  _onSplitInboxesChanged();
  for (const auto messengerId : _aggregator.getMessengerIdsFromActiveModules()) {
    if (auto* module = _aggregator.getModuleByMessengerId(messengerId)) {
      _moduleStatusSubscriptions.push_back(
          module->status().listen([this](const auto&) { _onChatModuleStatusChanged(); }));
    }
  }
  _onChatModuleStatusChanged();
  updateUnreadInSplitInboxCount();
}

void SplitInboxesChatsWm::disposeSplitInboxesWm() {
  _membershipsSubscription.cancel();
  _membershipsCountSubscription.cancel();
  _allChatsCountSubscription.cancel();
  _splitInboxesSubscription.cancel();
  _moduleStatusSubscriptions.clear();
  _counterThrottle.cancel();
}

}  // namespace lumra::inbox
