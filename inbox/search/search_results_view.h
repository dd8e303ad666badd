#pragma once

#include <QWidget>

#include "core/future_notifier.h"
#include "core/ui/progress_indicator.h"
#include "inbox/chats/chats_list_view.h"
#include "inbox/chats/dialog_list_model.h"

namespace lumra::inbox {

// What the chat column shows under the search field while search mode is on: a small progress
// indicator centred under the field while a search runs, else one chat row per result, built
// as the chat list builds its rows. GUI thread only.
class SearchResultsView final : public QWidget {
  Q_OBJECT
 public:
  SearchResultsView(core::FutureNotifier<DialogList>& results, DialogTile& tile,
                    DialogTileDelegate::Actions actions, ChatsListView::MenuItems menuItems,
                    QWidget* parent = nullptr);

  ChatsListView& list() { return *_list; }
  DialogListModel& model() { return _model; }
  core::ui::ProgressIndicator& progress() { return *_progress; }

 private:
  void followResults();

  core::FutureNotifier<DialogList>& _results;
  DialogListModel _model;
  QWidget* _progressRow;
  core::ui::ProgressIndicator* _progress;
  ChatsListView* _list;
  core::Subscription _subscription;
};

}  // namespace lumra::inbox
