#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "core/observable.h"
#include "inbox/chats/chat_notifications_wm.h"
#include "inbox/chats/chats_page_services.h"
#include "inbox/chats/chats_view_wm.h"
#include "inbox/chats/command_bar_wm.h"
#include "inbox/chats/compose_chats_wm.h"
#include "inbox/chats/focus_mode_wm.h"
#include "inbox/chats/focusing_list_chats_wm.h"
#include "inbox/chats/important_split_inbox_chats_wm.h"
#include "inbox/chats/onboarding_wm.h"
#include "inbox/chats/split_inboxes_chats_wm.h"
#include "inbox/chats/unread_filter_wm.h"
#include "inbox/chats/wa_loading_wm.h"
#include "inbox/chats/window_listener_wm.h"
#include "inbox/search/search_chats_wm.h"
#include "inbox/update/update_app_wm.h"

namespace lumra::inbox {

// The chats page's state, assembled from its window models: what Esc and Enter do, the app
// events the page answers, and the order in which the parts start and stop. GUI thread only.
class ChatsViewState {
 public:
  // What the state asks of the page's widgets.
  struct ViewHooks {
    std::function<void()> scrollToTop;
    std::function<double(int index)> visibleFraction;
    std::function<void(int index, FocusingListChatsWm::ScrollEdge edge)> scrollTo;
    // The search results back to their top; the tab's list to a dialog's row, when listed.
    std::function<void()> scrollResultsToTop;
    std::function<void(const DialogPtr&)> scrollToDialog;
    OnboardingWm::ShowHint showHint;
  };

  ChatsViewState(ChatsPageServices& services, ViewHooks hooks);
  ~ChatsViewState();
  ChatsViewState(const ChatsViewState&) = delete;
  ChatsViewState& operator=(const ChatsViewState&) = delete;

  // Starts the parts in their order; `window` is the main window, for its full-screen state.
  void init(QWidget* window);
  // Stops them in their order; safe to call twice.
  void dispose();

  ChatsViewWm& chats() { return *_chats; }
  SplitInboxesChatsWm& splitInboxes() { return *_splitInboxes; }
  ImportantSplitInboxChatsWm& important() { return *_important; }
  SearchChatsWm& search() { return *_search; }
  FocusingListChatsWm& focusing() { return *_focusing; }
  // The rows the keyboard works on: the search results while search mode is on.
  const DialogList& currentChatsList();
  FocusModeWm& focusMode() { return _focusMode; }
  CommandBarWm& commandBar() { return *_commandBar; }
  ComposeChatsWm& compose() { return *_compose; }
  // Null while the app has no update checker.
  UpdateAppWm* update() { return _update ? &*_update : nullptr; }
  UnreadFilterWm& unreadFilter() { return *_unreadFilter; }
  ChatNotificationsWm& notifications() { return _notifications; }
  WindowListenerWm& windowListener() { return _windowListener; }
  OnboardingWm& onboarding() { return *_onboarding; }
  WaLoadingWm& waLoading() { return *_waLoading; }
  ChatsPageServices& services() { return _services; }

  // Esc: leave the search, else unfocus the chat, else back to Important; nothing on Important
  // with nothing focused.
  void onEscapeTap();
  // Enter: leave the search into the focused result, else on an empty split inbox the add-chat
  // command, else the open chat's message input.
  void onEnterPressed();
  void onMarkRead(const core::UnifiedObjectId& dialogId);
  void onAppEvent(const core::AppEventPtr& event);
  // Runs a step of the page without waiting; its failure goes to the uncaught-error handler.
  static void start(QCoro::Task<> step, const char* what);

 private:
  QCoro::Task<> refreshChats();
  QCoro::Task<> focusSplitInbox(features::SplitInboxModel splitInbox);
  QCoro::Task<> refreshAfterReadByUser();

  ChatsPageServices& _services;
  ViewHooks _hooks;
  std::unique_ptr<ChatsViewWm> _chats;
  std::unique_ptr<SplitInboxesChatsWm> _splitInboxes;
  std::unique_ptr<ImportantSplitInboxChatsWm> _important;
  std::unique_ptr<FocusingListChatsWm> _focusing;
  std::unique_ptr<SearchChatsWm> _search;
  FocusModeWm _focusMode;
  std::unique_ptr<CommandBarWm> _commandBar;
  std::unique_ptr<ComposeChatsWm> _compose;
  std::optional<UpdateAppWm> _update;
  std::unique_ptr<UnreadFilterWm> _unreadFilter;
  ChatNotificationsWm _notifications;
  WindowListenerWm _windowListener;
  std::unique_ptr<OnboardingWm> _onboarding;
  std::unique_ptr<WaLoadingWm> _waLoading;
  core::Subscription _appEvents;
  core::Subscription _listChanges;
  bool _initialised = false;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
