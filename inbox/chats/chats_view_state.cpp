/*
 * Builds the page's parts, wires them together with callbacks and routes app events and the Escape
 * and Enter keys to them. The parts do not know this class: one that needs another gets a lambda
 * or a reference from the constructor. Work begins with init() and ends with dispose(), which the
 * destructor also calls. Asynchronous steps go through start(), and those that touch the parts
 * after a wait first check through _alive that the state still exists.
 */
#include "inbox/chats/chats_view_state.h"

#include "core/fire_and_forget.h"
#include "features/split_inboxes/split_inbox_model.h"

namespace lumra::inbox {

// The parts need each other in circles, so most links are lambdas that look up the member when
// called. _important, for example, is given callbacks that use _chats and _splitInboxes, which are
// made later; none of these may run before the constructor ends. Where a reference is passed
// instead, as *_focusing is to _search and _chats, the order of creation is fixed.
ChatsViewState::ChatsViewState(ChatsPageServices& services, ViewHooks hooks)
    : _services(services),
      _hooks(std::move(hooks)),
      _notifications(services.notificationFilter),
      _windowListener(services.windowChrome),
      _waLoading(services.waLoading ? services.waLoading() : std::make_unique<IdleWaLoadingWm>()) {
  // Stays empty without an update service, and the view then builds no banner.
  if (services.update) _update.emplace(*services.update);
  auto* initialCommandData =
      services.commandBar ? &services.commandBar->initialCommandDataRepository() : nullptr;
  auto focusFirst = [this] { _focusing->focusFirstIfChatSelected(); };
  auto refresh = [this] { return refreshChats(); };

  _important = std::make_unique<ImportantSplitInboxChatsWm>(
      services.importantSplitInbox, services.analytics,
      [this] {
        _chats->updateChats();
        // At once: a change inside the counters' throttle window would otherwise leave the
        // Important counter as it was before the set changed.
        _splitInboxes->updateUnreadInSplitInboxCount(true);
      },
      [this] { start(_splitInboxes->selectDefaultFilter(), "selecting the Important tab"); });
  _splitInboxes = std::make_unique<SplitInboxesChatsWm>(
      services.aggregator, services.splitInboxes,
      SplitInboxesChatsWm::Hooks{
          .isDialogImportant = [this](const auto& id) { return _important->isDialogImportant(id); },
          .refreshChats = refresh,
          .scrollToTop = _hooks.scrollToTop,
          .focusFirstIfChatSelected = focusFirst,
          .initialCommandData = initialCommandData,
          .analytics = &services.analytics,
      });
  _unreadFilter = std::make_unique<UnreadFilterWm>(UnreadFilterWm::Hooks{
      .analytics = &services.analytics,
      .refreshChats = refresh,
      .focusFirstIfChatSelected = focusFirst,
  });
  // The list is fetched through a call each time, so focus moves through the search results or the
  // filtered chats, whichever is in use at that moment.
  _focusing = std::make_unique<FocusingListChatsWm>(
      [this]() -> const DialogList& { return currentChatsList(); },
      FocusingListChatsWm::Hooks{
          .appEvents = &services.appEvents,
          .initialCommandData = initialCommandData,
          .notificationFilter = services.notificationFilter,
          .allChats = [this]() -> const DialogList& { return _chats->allChats(); },
          .searchHasFocus = [this] { return _search->searchHasFocus(); },
          .focusSearch = [this] { _search->focusSearch(); },
          .visibleFraction = _hooks.visibleFraction,
          .scrollTo = _hooks.scrollTo,
      });
  _search = std::make_unique<SearchChatsWm>(SearchChatsWm::Services{
      .appEvents = services.appEvents,
      .aggregator = services.aggregator,
      .lastSearchedChats = services.lastSearchedChats,
      .analytics = services.analytics,
      .focusing = *_focusing,
      .scrollToTop = _hooks.scrollResultsToTop,
      .scrollToDialog = _hooks.scrollToDialog,
      .focusFirstIfChatSelected = focusFirst,
  });
  // The two tests are handed over separately: the first ties a chat to the selected tab, the
  // second to the read filter.
  _chats = std::make_unique<ChatsViewWm>(
      services.aggregator, *_focusing,
      [this](const auto& dialog) { return _splitInboxes->isInSelectedSplitInbox(dialog); },
      [this](const auto& dialog) { return _unreadFilter->matchesUnreadFilter(dialog); });
  _commandBar = std::make_unique<CommandBarWm>(services.commandBar, &services.analytics,
                                               services.openCommandBar);
  _compose = std::make_unique<ComposeChatsWm>(
      services.compose,
      ComposeChatsWm::Hooks{
          .analytics = &services.analytics,
          .updateComposeDialogs =
              [this](DialogList dialogs) {
                _chats->chatsListController().updateComposeDialogs(std::move(dialogs));
              },
          .focusIfListed =
              [this](const core::UnifiedObjectId& id) {
                // Asking for the focus does not prove that the chat has a row. The answer is true
                // only if this chat is now the focused one and its tile index is 0 or more.
                _focusing->focusChatById(id);
                const auto& focused = _focusing->focusedDialog().value();
                return focused && focused->id() == id && _focusing->focusedTileIndex() >= 0;
              },
      });
  _onboarding = std::make_unique<OnboardingWm>(services.onboarding, services.openQuickSetup,
                                               _hooks.showHint);
}

ChatsViewState::~ChatsViewState() {
  dispose();
}

void ChatsViewState::start(QCoro::Task<> step, const char* what) {
  core::fireAndForget(std::move(step), what);
}

// Called by the view on its first show. The flag is set first, so that dispose() undoes the start
// from here on.
void ChatsViewState::init(QWidget* window) {
  _initialised = true;
  _chats->initChatsWm();
  _listChanges = _chats->chatsListController().listen([this] { _compose->onChatsListChanged(); });
  start(_onboarding->checkNextStep(), "OnboardingWm.checkNextStep");
  _appEvents = _services.appEvents.eventsStream().listen(
      [this](const core::AppEventPtr& event) { onAppEvent(event); });
  _splitInboxes->initSplitInboxesWm();
  _important->initImportantSplitInboxWm();
  _compose->initComposeChatsWm();
  _windowListener.initWindowListener(window);
  _waLoading->initWaLoadingWm();
}

// Does nothing before init() and nothing the second time, so the view can dispose of the state
// early and the destructor can still call this.
void ChatsViewState::dispose() {
  if (!_initialised) return;
  _initialised = false;
  _chats->disposeChatsWm();
  _appEvents.cancel();
  _splitInboxes->disposeSplitInboxesWm();
  _important->disposeImportantSplitInboxWm();
  _compose->disposeComposeChatsWm();
  _windowListener.disposeWindowListener();
  _waLoading->disposeWaLoadingWm();
  _listChanges.cancel();
}

QCoro::Task<> ChatsViewState::refreshChats() {
  return _chats->chatsListController().refresh();
}

// Returns a reference, not a copy. Row numbers that go to the view's hooks are positions in this
// list, so the view has to choose its list by the same search flag.
const DialogList& ChatsViewState::currentChatsList() {
  return _search->searchModeIsActive().value() ? _search->searchResult() : _chats->filteredChats();
}

// One press undoes one layer: search first, then the focused chat, then the tab. With search open,
// a chat focused and a messenger tab selected, the first press only leaves search. On the
// Important tab with nothing open, a press does nothing.
void ChatsViewState::onEscapeTap() {
  if (_search->searchModeIsActive().value()) return _search->exitFromSearch();
  if (_focusing->focusedDialog().value()) return _focusing->focusIndex(std::nullopt);
  if (!std::holds_alternative<ChatsTabFilterImportant>(_splitInboxes->selectedFilterTab().value()))
    start(_splitInboxes->selectDefaultFilter(), "selecting the Important tab");
}

// The first case that fits takes the key. In search it goes to the results; on an empty split
// inbox it offers to add a chat, as the button there does; otherwise the message input is asked to
// take the keyboard.
void ChatsViewState::onEnterPressed() {
  if (_search->searchModeIsActive().value()) return _search->onSearchPressEnter();
  if (_splitInboxes->selectedSplitInbox() && _chats->filteredChats().empty())
    return _commandBar->runSelectChatToAddToSplitInboxCommand();
  _services.appEvents.sendEvent(core::FocusChatInput{});
}

void ChatsViewState::onMarkRead(const core::UnifiedObjectId& dialogId) {
  start(_chats->onMarkRead(dialogId), "marking a chat read");
}

QCoro::Task<> ChatsViewState::focusSplitInbox(features::SplitInboxModel splitInbox) {
  // The state may be destroyed during the wait, and `this` would then dangle. The weak pointer is
  // a local of the coroutine, so it can still be asked afterwards.
  const std::weak_ptr<const bool> alive = _alive;
  auto select = _splitInboxes->selectFilterTab(ChatsTabFilterSplitInbox{std::move(splitInbox)});
  co_await std::move(select);
  if (alive.lock()) _chats->updateChats();
}

QCoro::Task<> ChatsViewState::refreshAfterReadByUser() {
  const std::weak_ptr<const bool> alive = _alive;
  auto refresh = refreshChats();
  co_await std::move(refresh);
  // Under the unread filter a chat just read drops out of the list, so the focus may need to move
  // to the first one. Under the other filters the chat stays and keeps its focus.
  if (alive.lock() && _unreadFilter->readFilter().value() == ChatsReadFilterTabType::unread)
    _focusing->focusFirstIfChatSelected();
}

// as() gives null for any other type, so an event runs the first branch that matches, and one that
// matches none is ignored.
void ChatsViewState::onAppEvent(const core::AppEventPtr& event) {
  if (event->as<core::UpdatedUnreadCount>()) {
    _splitInboxes->updateUnreadInSplitInboxCount(true);
    start(refreshChats(), "refreshing the chat list");
  } else if (event->as<core::DraftsUpdated>()) {
    _chats->updateChats();
  } else if (event->as<core::UnfocusSplitInbox>()) {
    start(_splitInboxes->selectDefaultFilter(), "selecting the Important tab");
  } else if (const auto* focus = event->as<core::FocusSplitInbox>()) {
    // An event without a split inbox leaves the selected tab as it is.
    if (focus->splitInbox) start(focusSplitInbox(*focus->splitInbox), "selecting a split inbox");
  } else if (const auto* messenger = event->as<core::FocusMessengerSplitInbox>()) {
    start(_splitInboxes->selectFilterTab(ChatsTabFilterMessenger{messenger->messengerId}),
          "selecting a messenger tab");
  } else if (const auto* filter = event->as<core::ChangeUnreadFilter>()) {
    start(_unreadFilter->selectUnreadFilter(filter->filter), "selecting the read filter");
  } else if (const auto* done = event->as<core::ChatMarkedDone>()) {
    // Without `true`, this count may wait for the counters' throttle, unlike the one for
    // UpdatedUnreadCount above.
    _splitInboxes->updateUnreadInSplitInboxCount();
    if (done->reason == core::ChatMarkedAsDoneReason::readByUser)
      start(refreshAfterReadByUser(), "refreshing the chat list");
  } else if (const auto* compose = event->as<core::CreateComposeChat>()) {
    // An event without participants creates the compose chat with an empty list of them.
    start(_compose->createComposeChat(compose->participants.value_or(
              std::vector<core::ParticipantEntity>{})),
          "creating a compose chat");
  } else if (event->as<core::UnfocusChat>()) {
    _focusing->focusIndex(std::nullopt);
  } else if (const auto* chat = event->as<core::FocusChat>()) {
    _focusing->focusChatById(chat->dialogId);
  } else if (const auto* mark = event->as<core::MarkChatDone>()) {
    onMarkRead(mark->dialogId);
  } else if (event->as<core::ToggleFocusMode>()) {
    _focusMode.toggleFocusMode();
  } else if (event->as<core::FocusSearch>()) {
    _search->focusSearch();
  }
}

}  // namespace lumra::inbox
