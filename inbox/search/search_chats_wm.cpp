/*
 * Turns changes of the field's text and focus into searches and keeps their outcome in one
 * notifier. Typing goes through the debounce, while focusing an empty field searches at once; both
 * end in updateDialogsBySearchQuery, which runs searchDialogs inside `_results` and then resets
 * the list's scroll and focused row. An empty query lists the search history instead of asking the
 * aggregator, and history ids without a dialog are kept to be matched when the dialogs change.
 */
#include "inbox/search/search_chats_wm.h"

#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "core/aggregator/dialog_lookup.h"
#include "core/fire_and_forget.h"

namespace lumra::inbox {

SearchChatsWm::SearchChatsWm(Services services) : _s(std::move(services)) {
  _results.keepNewestRunOnly();
  _textSubscription = _text.listen([this](const QString& text) { onSearchChanged(text); });
  _focusSubscription = _hasFocus.listen([this](bool focused) { onFocusChanged(focused); });
  _dialogsSubscription = _s.aggregator.dialogs().listen([this](const auto&) { onDialogsChanged(); });
}

SearchChatsWm::~SearchChatsWm() = default;

// Until a first result exists there is no data to refer to, so a static empty list stands in and
// keeps the returned reference valid.
const DialogList& SearchChatsWm::searchResult() const {
  static const DialogList kEmpty;
  const auto& data = _results.data();
  return data ? *data : kEmpty;
}

void SearchChatsWm::unfocusSearch() {
  _hasFocus.set(false);
  _searchMode.set(false);
}

void SearchChatsWm::exitFromSearch(bool clearQuery, bool focusFirst) {
  // The query has to be read before the field is cleared below, or there would be nothing left to
  // remember.
  _rememberedQuery = clearQuery ? QString() : searchQuery();
  _text.set(QString());
  unfocusSearch();
  if (focusFirst) later(kFocusHandOverDelay, [this] { _s.focusFirstIfChatSelected(); });
}

void SearchChatsWm::onSearchChatPressed(const DialogPtr& dialog) {
  _s.analytics.searchedChatOpenedEvent(dialog->messengerId());
  core::fireAndForget(_s.lastSearchedChats.upsertLastSearchedChat(dialog->id()),
                      "LastSearchedChatsRepository.upsertLastSearchedChat");
  // The query is kept, so focusing the field again brings it back; the first row is not focused
  // because the pressed dialog is scrolled to instead.
  exitFromSearch(false, false);
  later(kFocusHandOverDelay, [this, dialog] { _s.scrollToDialog(dialog); });
}

void SearchChatsWm::onSearchPressEnter() {
  exitFromSearch(false, false);
  if (const auto& focused = _s.focusing.focusedDialog().value()) {
    core::fireAndForget(_s.lastSearchedChats.upsertLastSearchedChat(focused->id()),
                        "LastSearchedChatsRepository.upsertLastSearchedChat");
  }
  _s.appEvents.sendEvent(core::FocusChatInput());
}

void SearchChatsWm::onFocusChanged(bool focused) {
  _s.analytics.searchFocusedEvent();
  // Losing the focus alone leaves search mode on; unfocusSearch is what ends it.
  if (!focused) return;
  // Has to precede the search below, which returns at once while search mode is off.
  _searchMode.set(true);
  if (!_text.value().isEmpty()) return;
  if (!_rememberedQuery.isEmpty()) _text.set(_rememberedQuery);
  // Putting the remembered query in schedules a search too; this one runs at once.
  _debounce.cancel();
  core::fireAndForget(updateDialogsBySearchQuery(), "SearchChatsWm.search");
}

void SearchChatsWm::onSearchChanged(const QString& text) {
  const QString trimmed = text.trimmed();
  // Edits of outer spaces start no search: "ann" and "ann " trim to the same text. The stored text
  // starts unset, so the first change passes even if it trims to nothing.
  if (trimmed == _lastTrimmedText) return;
  _lastTrimmedText = trimmed;
  _debounce.call([this] { core::fireAndForget(searchDroppingFailure(), "SearchChatsWm.search"); });
}

void SearchChatsWm::onDialogsChanged() {
  // Matching again matters only while the history is on show, that is in search mode with an empty
  // query.
  if (_unmatchedHistory.empty() || !_searchMode.value() || !searchQuery().isEmpty()) return;
  const auto& dialogs = *_s.aggregator.dialogs().value();
  const bool arrived = std::ranges::any_of(_unmatchedHistory, [&](const auto& id) {
    return core::dialogWithId(dialogs, id) != nullptr;
  });
  // Only the rows change: the list keeps its scroll and focus.
  if (arrived)
    core::fireAndForget(_results.runFuture([this] { return searchDialogs(QString()); }),
                        "SearchChatsWm.history");
}

QCoro::Task<> SearchChatsWm::searchDroppingFailure() {
  try {
    auto search = updateDialogsBySearchQuery();
    co_await std::move(search);
  } catch (...) {
    // The results keep their data and stop loading.
  }
}

QCoro::Task<> SearchChatsWm::updateDialogsBySearchQuery() {
  if (!_searchMode.value()) co_return;
  const QPointer<QObject> alive = &_context;
  const auto generation = ++_searchGeneration;
  auto load = _results.runFuture([this, query = searchQuery()] { return searchDialogs(query); });
  co_await std::move(load);
  // `alive` is tested first because the counter is a member and may be gone after the wait. An
  // overtaken search leaves scroll and focus alone: if search 5 starts while 4 waits, 4 finds the
  // counter at 5 and stops.
  if (!alive || generation != _searchGeneration) co_return;
  _s.scrollToTop();
  _s.focusing.focusIndex(std::nullopt);
}

QCoro::Task<DialogList> SearchChatsWm::searchDialogs(QString query) {
  const QPointer<QObject> alive = &_context;
  DialogList found;
  _unmatchedHistory.clear();
  if (!query.isEmpty()) {
    auto search = _s.aggregator.searchDialogs(query);
    found = co_await std::move(search);
  } else {
    auto history = _s.lastSearchedChats.getLastSearchedChats();
    const auto chats = co_await std::move(history);
    // This branch goes on to use members after its wait, so it has to check; the query branch
    // touches only locals from there on.
    if (!alive) co_return found;
    const auto& dialogs = *_s.aggregator.dialogs().value();
    for (const auto& chat : chats) {
      if (auto dialog = core::dialogWithId(dialogs, chat.chatId))
        found.push_back(std::move(dialog));
      else
        _unmatchedHistory.push_back(chat.chatId);
    }
  }
  // A slower earlier search never replaces the results of a newer one: the load keeps the
  // newest run's.
  co_return found;
}

void SearchChatsWm::later(std::chrono::milliseconds delay, std::function<void()> step) {
  QTimer::singleShot(delay, &_context, std::move(step));
}

}  // namespace lumra::inbox
