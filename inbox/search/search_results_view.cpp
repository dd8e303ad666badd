/*
 * Shows one results notifier as either a progress row or a list of chats. The constructor puts
 * both in a column and subscribes; followResults then swaps their visibility on each change and
 * hands the data to the list's model once loading has ended.
 */
#include "inbox/search/search_results_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace lumra::inbox {

namespace {
constexpr int kProgressSize = 16;
constexpr int kProgressMargin = 12;
}  // namespace

SearchResultsView::SearchResultsView(core::FutureNotifier<DialogList>& results, DialogTile& tile,
                                     DialogTileDelegate::Actions actions,
                                     ChatsListView::MenuItems menuItems, QWidget* parent)
    : QWidget(parent), _results(results) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _progressRow = new QWidget(this);
  auto* row = new QHBoxLayout(_progressRow);
  row->setContentsMargins(0, kProgressMargin, 0, kProgressMargin);
  _progress = new core::ui::ProgressIndicator(kProgressSize, _progressRow);
  row->addWidget(_progress, 0, Qt::AlignHCenter);
  column->addWidget(_progressRow);
  _list = new ChatsListView(_model, tile, std::move(actions), std::move(menuItems), this);
  column->addWidget(_list, 1);
  // While the list is hidden this spacer takes the free height and holds the progress row at the
  // top.
  column->addStretch(0);
  _subscription = _results.addListener([this] { followResults(); });
  // Shows the state the notifier is already in, without waiting for its next change.
  followResults();
}

void SearchResultsView::followResults() {
  const bool loading = _results.isLoading();
  _progressRow->setVisible(loading);
  _list->setVisible(!loading);
  // While a search runs the rows stay as they were, so the list comes back without a jump.
  if (!loading) _model.setRows(_results.data().value_or(DialogList{}));
}

}  // namespace lumra::inbox
