#pragma once

#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/aggregator/chat_modules_aggregator.h"
#include "core/analytics/analytics_repository.h"
#include "core/events/app_events_repository.h"
#include "core/future_notifier.h"
#include "core/observable.h"
#include "core/rate_limit.h"
#include "features/last_searched_chats/last_searched_chats_repository.h"
#include "inbox/chats/dialog_order.h"
#include "inbox/chats/focusing_list_chats_wm.h"

namespace lumra::inbox {

// The chat search of the home screen: the field's state, the debounced search over every
// messenger, the results and the search history. The page's text field binds to `text` and
// `hasFocus` both ways. GUI thread.
class SearchChatsWm {
 public:
  static constexpr std::chrono::milliseconds kSearchDelay{300};
  static constexpr std::chrono::milliseconds kFocusHandOverDelay{10};

  struct Services {
    core::AppEventsRepository& appEvents;
    core::ChatModulesAggregator& aggregator;
    features::LastSearchedChatsRepository& lastSearchedChats;
    core::AnalyticsRepository& analytics;
    FocusingListChatsWm& focusing;
    // The page's list: back to its top; to a dialog's row, when listed; the first row of the tab
    // focused when a dialog is focused.
    std::function<void()> scrollToTop;
    std::function<void(const DialogPtr&)> scrollToDialog;
    std::function<void()> focusFirstIfChatSelected;
  };

  explicit SearchChatsWm(Services services);
  ~SearchChatsWm();

  // The field's text, as typed or as put there.
  core::ValueNotifier<QString>& text() { return _text; }
  // Whether the field has the keyboard focus; setting it moves the focus.
  core::ValueNotifier<bool>& hasFocus() { return _hasFocus; }
  core::ValueNotifier<bool>& searchModeIsActive() { return _searchMode; }
  core::FutureNotifier<DialogList>& results() { return _results; }

  bool searchHasFocus() const { return _hasFocus.value(); }
  QString searchQuery() const { return _text.value().trimmed(); }
  const DialogList& searchResult() const;

  void focusSearch() { _hasFocus.set(true); }
  void unfocusSearch();
  void exitFromSearch(bool clearQuery = false, bool focusFirst = true);
  void onSearchChatPressed(const DialogPtr& dialog);
  void onSearchPressEnter();

 private:
  void onFocusChanged(bool focused);
  void onSearchChanged(const QString& text);
  // The history shown before the chats it names have arrived is matched again once they do.
  void onDialogsChanged();
  QCoro::Task<> updateDialogsBySearchQuery();
  // A search the debounce runs: its failure is dropped.
  QCoro::Task<> searchDroppingFailure();
  QCoro::Task<DialogList> searchDialogs(QString query);
  // Runs `step` after `delay` unless this window model is gone by then.
  void later(std::chrono::milliseconds delay, std::function<void()> step);

  Services _s;
  core::ValueNotifier<QString> _text;
  core::ValueNotifier<bool> _hasFocus{false};
  core::ValueNotifier<bool> _searchMode{false};
  core::FutureNotifier<DialogList> _results;
  core::Debouncer _debounce{kSearchDelay};
  QString _rememberedQuery;
  std::optional<QString> _lastTrimmedText;
  // Chats of the shown history not among the listed dialogs when it was matched.
  std::vector<core::UnifiedObjectId> _unmatchedHistory;
  // Counts the searches started; only the newest may set the results.
  quint64 _searchGeneration = 0;
  core::Subscription _textSubscription;
  core::Subscription _focusSubscription;
  core::Subscription _dialogsSubscription;
  // Owns the delayed steps, so that none runs after this window model is gone; a search
  // resumed afterwards finds it gone too.
  QObject _context;
};

}  // namespace lumra::inbox
