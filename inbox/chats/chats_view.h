#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

#include "core/ui/search_text_field.h"
#include "inbox/chats/chats_key_bindings.h"
#include "inbox/chats/chats_list_model.h"
#include "inbox/chats/chats_list_view.h"
#include "inbox/chats/chats_page_services.h"
#include "inbox/chats/chats_view_state.h"
#include "inbox/chats/idle_memory_release.h"
#include "inbox/chats/tab_bar/chats_tab_bar.h"
#include "inbox/chats/tile/dialog_tile.h"
#include "inbox/search/search_results_view.h"
#include "inbox/update/update_app_widget.h"

namespace lumra::inbox {

class WaLoadingBar;

// The home screen of the signed-in app: the tab bar and the palette and settings buttons in the
// header, the chat column with the search field on the left, the open chat on the right, and
// every key of the page. GUI thread only.
class ChatsView final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeaderHeight = 60;
  static constexpr int kColumnWidth = 300;
  static constexpr int kPaneMargin = 8;
  static constexpr int kWindowButtonsGap = 48;
  static constexpr int kProgressHeight = 3;
  static constexpr std::chrono::milliseconds kFocusModeAnimation{100};

  explicit ChatsView(ChatsPageServices& services, QWidget* parent = nullptr);
  ~ChatsView() override;

  ChatsViewState& state() { return *_state; }
  ChatsTabBar& tabBar() { return *_tabBar; }
  ChatsListView& chatsList() { return *_list; }
  DialogTile& tile() { return *_tile; }
  core::ui::SearchTextField& searchField() { return *_search; }
  // The field's close button, shown while search mode is on.
  QAbstractButton& searchCloseButton() { return *_searchClose; }
  SearchResultsView& searchResults() { return *_results; }
  QWidget& header() { return *_header; }
  QWidget& column() { return *_column; }
  QWidget& rightPane() { return *_pane; }
  // Null while no chat is open.
  ChatPane* chatPane() const { return _chatView; }
  QWidget& startView() { return *_startView; }
  // The compose editor shown; null while no compose chat is selected.
  QWidget* composeView() const { return _composeView; }
  QWidget* addChatToSplitInboxButton() const { return _addChatButton; }
  // Null while the app has no update checker.
  UpdateAppWidget* updateBanner() const { return _updateBanner; }
  int windowButtonsGap() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* buildHeader();
  QWidget* buildColumn();
  // A row's actions; `onChatPressed` runs after a press has focused the row.
  DialogTileDelegate::Actions tileActions(std::function<void(const DialogPtr&)> onChatPressed);
  void bindSearchField();
  void onSearchModeChanged(bool on);
  // The list the keyboard works on: the search results while search mode is on.
  ChatsListView& currentList();
  void rebuildKeyBindings();
  void applyFocusMode(qreal collapsed);
  void onFocusModeChanged(bool on);
  void updateEmptyListButton();
  void onFocusedDialogChanged();
  void updatePane();
  std::vector<core::ui::MenuItem> rowMenu(const DialogPtr& dialog);
  double visibleFraction(int row);
  void scrollToRow(int row, FocusingListChatsWm::ScrollEdge edge);
  void showHint(core::OnboardingStep step, OnboardingWm::Hint hint, std::function<void()> onClosed);

  ChatsPageServices& _services;
  std::unique_ptr<DialogTile> _tile;
  std::unique_ptr<ChatsViewState> _state;
  std::unique_ptr<ChatsListModel> _model;
  ChatsKeyActions _keyActions;
  ChatsKeyBindings _keyBindings;
  WaLoadingBar* _progress = nullptr;
  QWidget* _header = nullptr;
  QWidget* _gap = nullptr;
  ChatsTabBar* _tabBar = nullptr;
  QWidget* _column = nullptr;
  core::ui::SearchTextField* _search = nullptr;
  QAbstractButton* _searchClose = nullptr;
  SearchResultsView* _results = nullptr;
  QWidget* _body = nullptr;
  ChatsListView* _list = nullptr;
  QWidget* _addChatButton = nullptr;
  UpdateAppWidget* _updateBanner = nullptr;
  QWidget* _pane = nullptr;
  QWidget* _startView = nullptr;
  ChatPane* _chatView = nullptr;
  QPointer<QWidget> _composeView;
  qint64 _composeViewId = 0;
  QLayout* _paneLayout = nullptr;
  QVariantAnimation _focusModeAnimation;
  bool _initialised = false;
  IdleMemoryRelease _memoryRelease;
  core::Subscription _focusModeSubscription;
  core::Subscription _fullScreenSubscription;
  core::Subscription _focusedSubscription;
  core::Subscription _listSubscription;
  core::Subscription _tabSubscription;
  core::Subscription _progressSubscription;
  core::Subscription _searchTextSubscription;
  core::Subscription _searchFocusSubscription;
  core::Subscription _searchModeSubscription;
};

}  // namespace lumra::inbox
