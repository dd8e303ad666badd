#include "conversation/message_list/message_list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>
#include <QVariantAnimation>
#include <algorithm>

#include "conversation/message_list/long_press_event.h"
#include "core/fire_and_forget.h"
#include "core/next_emission.h"
#include "core/ui/resilient_scroll_behavior.h"

namespace lumra::conversation {

namespace {
// Within this many pixels of the newest item counts as resting at the bottom.
constexpr int kBottomSlack = 1;
constexpr int kAutoScrollIntervalMs = 16;

QEasingCurve easeInOut() {
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment({0.42, 0}, {0.58, 1}, {1, 1});
  return curve;
}
}  // namespace

MessageListView::MessageListView(RowBuilder buildRow, QWidget* parent)
    : QAbstractScrollArea(parent),
      _buildRow(std::move(buildRow)),
      _selection(_layout, [this](const QString& key) { return rowTexts(key); }) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setFocusPolicy(Qt::ClickFocus);
  verticalScrollBar()->setSingleStep(20);
  _droppedRows = new QWidget(this);
  _droppedRows->hide();
  _autoScroll.setInterval(kAutoScrollIntervalMs);
  connect(&_autoScroll, &QTimer::timeout, this, &MessageListView::autoScrollTick);
}

MessageListView::~MessageListView() {
  stopScrollAnimation();
}

void MessageListView::setItems(std::vector<MessageListItem> items) {
  const auto shown = placedOnScreen();
  itemsChanged(shown, _layout.setItems(std::move(items)));
}

void MessageListView::changeItems(std::vector<MessageListSplice> splices,
                                  std::vector<MessageListItem> revised) {
  const auto shown = placedOnScreen();
  std::vector<QString> changed;
  const auto note = [&changed](const std::vector<QString>& keys) {
    changed.insert(changed.end(), keys.begin(), keys.end());
  };
  for (MessageListSplice& splice : splices)
    note(_layout.splice(splice.first, splice.count, std::move(splice.inserted)));
  for (MessageListItem& item : revised) {
    const int index = _layout.indexOf(item.key);
    if (index >= 0 && _layout.items()[size_t(index)].revision != item.revision)
      note(_layout.splice(index, 1, {std::move(item)}));
  }
  itemsChanged(shown, changed);
}

void MessageListView::itemsChanged(const std::vector<Placed>& shown,
                                   const std::vector<QString>& changed) {
  const auto anchor = anchorAfterChange(shown);
  // A changed item's row is rebuilt with its new values.
  for (const QString& key : changed) dropRow(key);
  for (const QString& key : _rows.keys())
    if (_layout.indexOf(key) < 0) dropRow(key);
  // Until they are placed again, the rows stand for no range of the new sequence.
  _builtRange = {0, -1};
  updateRows(anchor, _atBottom);
}

void MessageListView::addOverlay(QWidget* overlay) {
  overlay->setParent(viewport());
  overlay->raise();
  _overlays.append(overlay);
}

void MessageListView::placeOverlay(QWidget* overlay, QRect rect, const QWidget* area) const {
  rect.translate(viewport()->mapFrom(area, QPoint()));
  rect.moveBottom(std::min(rect.bottom(), viewport()->height() - 1));
  overlay->setGeometry(rect);
}

void MessageListView::setHasOlderPage(bool has) {
  _older.hasPage = has;
  maybeRequestPages();
}

void MessageListView::setHasNewerPage(bool has) {
  _newer.hasPage = has;
  maybeRequestPages();
}

bool MessageListView::isAtBottom() const {
  return offset() <= kBottomSlack;
}

int MessageListView::scrollMax() const {
  return int(std::max<qint64>(0, _layout.contentHeight() - viewport()->height()));
}

qint64 MessageListView::offset() const {
  return scrollMax() - verticalScrollBar()->value();
}

void MessageListView::setOffset(qint64 offset) {
  QScrollBar* bar = verticalScrollBar();
  const int max = scrollMax();
  bar->setPageStep(viewport()->height());
  bar->setRange(0, max);
  const int delta = max - int(std::clamp<qint64>(offset, 0, max)) - bar->value();
  if (delta == 0) return;
  // A drag or fling carries on through rows that take their real heights as they come into
  // view, and through pages that arrive.
  auto* behavior =
      findChild<core::ui::ResilientScrollBehavior*>(QString(), Qt::FindDirectChildrenOnly);
  if (behavior) {
    behavior->correctBy(delta);
  } else {
    bar->setValue(bar->value() + delta);
  }
}

int MessageListView::screenTopOf(int index) const {
  return int(viewport()->height() + offset() - _layout.topOf(index));
}

std::optional<MessageListView::Anchor> MessageListView::placedAnchor(bool fromBottom) const {
  std::optional<Anchor> anchor;
  QRect best;
  for (auto it = _rows.cbegin(); it != _rows.cend(); ++it) {
    const QRect g = it.value()->geometry();
    if (it.value()->isHidden() || g.height() == 0 || g.bottom() < 0 || g.top() >= _placedHeight)
      continue;
    if (anchor && (fromBottom ? g.bottom() <= best.bottom() : g.top() >= best.top())) continue;
    best = g;
    anchor = Anchor{it.key(), fromBottom ? _placedHeight - g.bottom() - 1 : g.top(), fromBottom};
  }
  return anchor;
}

std::vector<MessageListView::Placed> MessageListView::placedOnScreen() const {
  std::vector<Placed> shown;
  for (auto it = _rows.cbegin(); it != _rows.cend(); ++it) {
    const QRect g = it.value()->geometry();
    if (it.value()->isHidden() || g.height() == 0 || g.bottom() < 0 || g.top() >= _placedHeight)
      continue;
    shown.push_back({_layout.indexOf(it.key()), Anchor{it.key(), g.top(), false}});
  }
  std::sort(shown.begin(), shown.end(),
            [](const Placed& a, const Placed& b) { return a.anchor.distance < b.anchor.distance; });
  return shown;
}

std::optional<MessageListView::Anchor> MessageListView::anchorAfterChange(
    const std::vector<Placed>& shown) const {
  // Rows on screen that stay next to one another keep their place; where the change opened or
  // closed a gap between them, the rows below it stay: an older page that comes in under rows
  // kept at the list's top, such as a loading row, leaves the messages shown where they stood.
  auto below = shown.rbegin();
  while (below != shown.rend() && _layout.indexOf(below->anchor.key) < 0) ++below;
  if (below == shown.rend()) return std::nullopt;
  for (auto above = std::next(below); above != shown.rend(); below = above++) {
    const int index = _layout.indexOf(above->anchor.key);
    if (index < 0 || index - _layout.indexOf(below->anchor.key) != above->index - below->index)
      break;
  }
  return below->anchor;
}

void MessageListView::restore(const std::optional<Anchor>& anchor, bool atBottom) {
  const int index = atBottom || !anchor ? -1 : _layout.indexOf(anchor->key);
  if (atBottom) {
    setOffset(0);
  } else if (index < 0) {
    setOffset(offset());
  } else if (anchor->fromBottom) {
    setOffset(_layout.bottomOf(index) - anchor->distance);
  } else {
    setOffset(anchor->distance - viewport()->height() + _layout.topOf(index));
  }
}

void MessageListView::updateRows(const std::optional<Anchor>& anchor, bool atBottom,
                                 bool fillMargin) {
  if (_updating) return;
  _updating = true;
  restore(anchor, atBottom);
  // The rows in view now, whatever they cost; measuring them may bring others into view.
  QElapsedTimer clock;
  clock.start();
  std::pair<int, int> view;
  do {
    view = rowRange(0);
  } while (buildAndMeasure(view.first, view.second) && (restore(anchor, atBottom), true));
  _viewBuildNs += clock.nsecsElapsed();
  if (fillMargin) buildMargin(anchor, atBottom);
  _builtRange = rowRange(kCacheExtent);
  dropRowsOutside(_builtRange.first, _builtRange.second);
  placeRows();
  _updating = false;
  maybeRequestPages();
  if (nearestUnbuiltInMargin() >= 0) {
    _marginFill.schedule();
  } else {
    _viewBuildNs = 0;
  }
}

std::pair<int, int> MessageListView::rowRange(int margin) const {
  return _layout.indexRange(offset() - margin, offset() + viewport()->height() + margin);
}

void MessageListView::buildMargin(const std::optional<Anchor>& anchor, bool atBottom) {
  // Rows in view built since the last turn of the margin used up that much of this one's budget.
  const qint64 budgetNs = kCacheExtentBudgetMs * 1'000'000 - std::exchange(_viewBuildNs, 0);
  QElapsedTimer clock;
  clock.start();
  for (int index = nearestUnbuiltInMargin(); index >= 0 && clock.nsecsElapsed() < budgetNs;
       index = nearestUnbuiltInMargin()) {
    buildAndMeasure(index, index);
    restore(anchor, atBottom);
  }
}

int MessageListView::nearestUnbuiltInMargin() const {
  const auto [first, last] = rowRange(kCacheExtent);
  const auto [viewFirst, viewLast] = rowRange(0);
  const auto unbuilt = [&](int index) {
    return index >= first && index <= last && !_rows.contains(_layout.items()[size_t(index)].key);
  };
  // Above the view and below it in turn, one step further each time.
  for (int step = 1; viewLast + step <= last || viewFirst - step >= first; ++step) {
    if (unbuilt(viewLast + step)) return viewLast + step;
    if (unbuilt(viewFirst - step)) return viewFirst - step;
  }
  return -1;
}

bool MessageListView::buildAndMeasure(int first, int last) {
  const int width = viewport()->width();
  bool measured = false;
  for (int i = first; i <= last; ++i) {
    const QString& key = _layout.items()[size_t(i)].key;
    QWidget* row = _rows.value(key);
    if (!row) {
      row = _buildRow(key);
      row->setParent(viewport());
      // Under the overlays: built while the viewport is hidden, it comes up with the viewport,
      // not through `placeRows`.
      if (!viewport()->isVisible()) row->lower();
      // Measured in the style it is shown in: showing it neither lays it out nor paints it again.
      row->ensurePolished();
      _rows.insert(key, row);
      _selection.apply({key});
    }
    if (_layout.isMeasured(i, width)) continue;
    _layout.setMeasuredHeight(i, width, measure(row));
    measured = true;
  }
  return measured;
}

int MessageListView::measure(QWidget* row) const {
  const int width = viewport()->width();
  const int height =
      row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
  return std::clamp(height, row->minimumHeight(), row->maximumHeight());
}

void MessageListView::remeasureBuiltRows() {
  if (_updating) return;
  const int width = viewport()->width();
  bool changed = false;
  for (int i = _builtRange.first; i <= _builtRange.second; ++i)
    if (QWidget* row = _rows.value(_layout.items()[size_t(i)].key))
      changed |= _layout.setMeasuredHeight(i, width, measure(row));
  if (changed) updateRows(placedAnchor(false), _atBottom);
}

void MessageListView::dropRowsOutside(int first, int last) {
  QSet<QString> kept;
  for (int i = first; i <= last; ++i) kept.insert(_layout.items()[size_t(i)].key);
  for (const QString& key : _rows.keys())
    if (!kept.contains(key)) dropRow(key);
}

void MessageListView::dropRow(const QString& key) {
  if (!_rows.contains(key)) return;
  _selection.rowDropping(key);
  QWidget* row = _rows.take(key);
  // Out of the viewport at once, deleted a turn later: the row may be what is running now (its
  // button asked for the change). Not by `deleteLater`, which waits for the event loop that
  // asked to return, and a scroll made outside any event would leave every row it dropped
  // alive, painted over and listening, until then.
  row->setParent(_droppedRows);
  _droppedRowsDeletion.schedule();
}

void MessageListView::placeRows() {
  const int width = viewport()->width();
  for (int i = _builtRange.first; i <= _builtRange.second; ++i) {
    QWidget* row = _rows.value(_layout.items()[size_t(i)].key);
    if (!row) continue;
    row->setGeometry(0, screenTopOf(i), width, _layout.height(i));
    if (row->isHidden()) {
      // Under the overlays; rows never overlap one another.
      row->lower();
      row->show();
      // Its parts, shown, asked for its layout again: laid out now, the row's hints stand
      // when the list measures the rows on the request that showing it posted.
      if (QLayout* layout = row->layout()) layout->activate();
    }
  }
  _placedHeight = viewport()->height();
  _atBottom = isAtBottom();
}

void MessageListView::scrollContentsBy(int, int dy) {
  if (_updating) return;
  _older.failed = _newer.failed = false;
  scrollRows(dy);
  placeRows();
  updateRows(placedAnchor(false), _atBottom);
  if (_selecting) extendSelection();
}

void MessageListView::scrollRows(int dy) {
  _overlays.removeIf([](const QPointer<QWidget>& overlay) { return overlay.isNull(); });
  std::vector<std::pair<QWidget*, QPoint>> places;
  for (QWidget* overlay : std::as_const(_overlays)) places.emplace_back(overlay, overlay->pos());
  // Only the strip the rows uncover is painted, unless something lies over the viewport.
  viewport()->scroll(0, dy);
  for (const auto& [overlay, place] : places) overlay->move(place);
}

void MessageListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A bottom-up list keeps its bottom still when the viewport grows or shrinks.
  updateRows(placedAnchor(true), _atBottom);
}

void MessageListView::maybeRequestPages() {
  if (_updating) return;
  const int near = viewport()->height();
  const auto wants = [](const Edge& edge) {
    return edge.loader && edge.hasPage && !edge.loading && !edge.failed;
  };
  if (wants(_older) && verticalScrollBar()->value() <= near)
    core::fireAndForget(loadPage(_older), "message list: older page");
  if (wants(_newer) && offset() <= near)
    core::fireAndForget(loadPage(_newer), "message list: newer page");
}

QCoro::Task<> MessageListView::loadPage(Edge& edge) {
  QPointer<MessageListView> self(this);
  edge.loading = true;
  const PageLoader loader = edge.loader;
  std::exception_ptr failure;
  try {
    co_await loader();
  } catch (...) {
    failure = std::current_exception();
  }
  if (self) {
    edge.loading = false;
    edge.failed = failure != nullptr;
    // A short page may leave the edge still in reach.
    maybeRequestPages();
  }
  // A list that is gone has nobody to show the failure to; the chat's state keeps it.
  if (failure && self) std::rethrow_exception(failure);
}

QCoro::Task<bool> MessageListView::scrollToItem(QString key) {
  if (_layout.indexOf(key) < 0) co_return false;
  const auto centred = [this, key] {
    const int index = _layout.indexOf(key);
    if (index < 0) return verticalScrollBar()->value();
    const qint64 middle = _layout.bottomOf(index) + _layout.height(index) / 2;
    return int(
        std::clamp<qint64>(scrollMax() - (middle - viewport()->height() / 2), 0, scrollMax()));
  };
  QPointer<MessageListView> self(this);
  if (!co_await animateScroll(centred, kScrollToItemMs) || !self) co_return false;
  // Rows measured on the way may have moved the target; settle on it.
  for (int settle = 0; settle < 4 && verticalScrollBar()->value() != centred(); ++settle)
    verticalScrollBar()->setValue(centred());
  co_return _layout.indexOf(key) >= 0;
}

QCoro::Task<bool> MessageListView::scrollToNewest() {
  return animateScroll([this] { return scrollMax(); }, kScrollToNewestMs);
}

void MessageListView::startScrollToNewest(std::string context) {
  core::fireAndForget(
      [](QPointer<MessageListView> list) -> QCoro::Task<> {
        if (list) co_await list->scrollToNewest();
      }(this),
      std::move(context));
}

QCoro::Task<bool> MessageListView::animateScroll(std::function<int()> target, int durationMs) {
  stopScrollAnimation();
  auto* animation = new QVariantAnimation(this);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(durationMs);
  animation->setEasingCurve(easeInOut());
  const int start = verticalScrollBar()->value();
  // The target is read on every frame: rows measured on the way move it.
  connect(
      animation, &QVariantAnimation::valueChanged, this,
      [this, start, target](const QVariant& progress) {
        const int to = target();
        verticalScrollBar()->setValue(start + int(std::lround((to - start) * progress.toDouble())));
      });
  auto reached = std::make_shared<bool>(false);
  connect(animation, &QAbstractAnimation::finished, animation, [reached] { *reached = true; });
  _scrollAnimation = animation;
  animation->start(QAbstractAnimation::DeleteWhenStopped);
  // Not QCoro's signal wait: its queued resumption is dropped when the animation goes with
  // the list, and the wait would stay suspended for good.
  auto stopping = core::nextEmission(animation, &QAbstractAnimation::stateChanged);
  co_await std::move(stopping);
  co_return *reached;
}

void MessageListView::stopScrollAnimation() {
  if (_scrollAnimation) _scrollAnimation->stop();
}

QList<SelectionHook*> MessageListView::rowTexts(const QString& key) const {
  QWidget* row = _rows.value(key);
  return row ? SelectionHook::within(row) : QList<SelectionHook*>();
}

std::optional<MessageSelection::Point> MessageListView::selectionPointAt(QPoint pos) const {
  // The last text in list order that begins above the point: inside it, the character under
  // the point; below it, its end. Above every text: the start of the first.
  std::optional<MessageSelection::Point> point;
  for (int index = _layout.count() - 1; index >= 0; --index) {
    const QString& key = _layout.items()[size_t(index)].key;
    if (!_rows.contains(key)) continue;
    const QList<SelectionHook*> texts = rowTexts(key);
    for (int i = 0; i < texts.size(); ++i) {
      const QWidget* view = texts[i]->selectionView();
      const QPoint local = view->mapFrom(viewport(), pos);
      if (local.y() < 0) return point ? point : MessageSelection::Point{key, i, 0};
      point =
          MessageSelection::Point{key, i,
                                  local.y() >= view->height() ? texts[i]->selectionLength()
                                                              : texts[i]->selectionOffsetAt(local)};
    }
  }
  return point;
}

void MessageListView::extendSelection() {
  if (auto point = selectionPointAt(_dragPos)) _selection.extendTo(*point);
  _selection.apply(builtKeys());
}

void MessageListView::autoScrollTick() {
  const int height = viewport()->height();
  const int beyond = _dragPos.y() < 0 ? _dragPos.y() : std::max(0, _dragPos.y() - height);
  if (!_selecting || beyond == 0) {
    _autoScroll.stop();
    return;
  }
  verticalScrollBar()->setValue(verticalScrollBar()->value() + beyond);
  extendSelection();
}

// The press held still is the row's (its menu), not the start of a selection.
void MessageListView::longPressed() {
  _selecting = false;
  _autoScroll.stop();
  _selection.clear();
  _selection.apply(builtKeys());
  const QPoint at = _press.position();
  for (QWidget* widget = viewport()->childAt(at); widget && widget != viewport();
       widget = widget->parentWidget()) {
    LongPressEvent press(widget->mapFrom(viewport(), at));
    QCoreApplication::sendEvent(widget, &press);
    if (press.isAccepted()) return;
  }
}

void MessageListView::pressReleased() {
  _selecting = false;
  _autoScroll.stop();
}

bool MessageListView::viewportEvent(QEvent* event) {
  switch (event->type()) {
    // A shown row whose size hint changed asks its parent, the viewport, for a new layout.
    case QEvent::LayoutRequest:
      remeasureBuiltRows();
      break;
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      setFocus(Qt::MouseFocusReason);
      _dragPos = mouse->position().toPoint();
      _press.press(_dragPos);
      if (auto point = selectionPointAt(_dragPos)) {
        _selection.begin(*point);
        _selecting = true;
      } else {
        _selection.clear();
      }
      _selection.apply(builtKeys());
      return true;
    }
    case QEvent::MouseMove: {
      const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
      _press.move(pos);
      if (!_selecting) break;
      _dragPos = pos;
      extendSelection();
      if (_dragPos.y() < 0 || _dragPos.y() >= viewport()->height()) _autoScroll.start();
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const bool selecting = _selecting;
      _press.release();
      if (!selecting) break;
      return true;
    }
    default:
      break;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

bool MessageListView::event(QEvent* event) {
  // The copy key belongs to the selection while the list has the focus.
  if (event->type() == QEvent::ShortcutOverride &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
    event->accept();
    return true;
  }
  return QAbstractScrollArea::event(event);
}

void MessageListView::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    const QString text = _selection.text();
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
    event->accept();
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace lumra::conversation
