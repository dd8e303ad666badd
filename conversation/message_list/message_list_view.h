#pragma once

#include <QAbstractScrollArea>
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "conversation/message_list/message_list_item.h"
#include "conversation/message_list/message_list_layout.h"
#include "conversation/message_list/message_selection.h"
#include "conversation/message_list/press_gesture.h"
#include "core/once_per_turn.h"

class QVariantAnimation;

namespace lumra::conversation {

// The scrolling message list of the chat views: items keyed by a stable id, newest at the
// bottom, drawn bottom-up. Only the rows in view (plus a margin) exist as widgets; they are
// built by the chat view's row builder when they come into view and dropped when they leave.
// Row heights are cached per item and row width, and measured again when a built row's content
// changes its size (a picture decoded, a file arrived). Opens at the bottom; a change keeps the
// rows on screen still (below a gap it opens between them, those under it), except that a list
// resting at the bottom follows new items there. Near an
// edge it asks the chat view for the next page, one request per edge at a time. Text in the
// rows' views that implement `SelectionHook` can be selected across rows and copied. A press held
// still reaches the row as a `LongPressEvent`, as rows pass presses on to the list; its release
// (or a drag's) does nothing more in the widget pressed. GUI thread only.
class MessageListView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  // Makes the row of an item; the list owns it from then on.
  using RowBuilder = std::function<QWidget*(const QString& key)>;
  // Loads a page into the chat view's state, which then hands the list its new items.
  using PageLoader = std::function<QCoro::Task<>()>;

  // How tall a row counts before it was first built.
  static constexpr int kEstimatedRowHeight = 68;
  // Rows are built this far beyond the viewport's edges, on later turns than the rows in view:
  // a list opens, and a frame paints, as fast as the rows it shows build.
  static constexpr int kCacheExtent = 250;
  // The margin's rows are built nearest the view first, for about this long a turn, and go on
  // on the next turn: a page that brings many rows into the margin costs no one frame much.
  static constexpr int kCacheExtentBudgetMs = 2;
  static constexpr int kScrollToNewestMs = 300;
  static constexpr int kScrollToItemMs = 300;
  static constexpr int kLongPressMs = 500;

  explicit MessageListView(RowBuilder buildRow, QWidget* parent = nullptr);
  ~MessageListView() override;

  // The items, newest first (the bottom item first). Rows of the items that stay as they were
  // are kept where they stand; only the changed ones are built again.
  void setItems(std::vector<MessageListItem> items);
  // The same for a change the caller knows: the splices in turn, then the new revisions of
  // items wherever they are now (keys not in the list are passed over).
  void changeItems(std::vector<MessageListSplice> splices,
                   std::vector<MessageListItem> revised = {});
  const MessageListLayout& layout() const { return _layout; }

  // Older pages are asked for near the top while `hasOlderPage`; newer pages near the bottom
  // while `hasNewerPage`. A failed page is asked for again only once the user scrolls.
  void setOlderPageLoader(PageLoader loader) { _older.loader = std::move(loader); }
  void setNewerPageLoader(PageLoader loader) { _newer.loader = std::move(loader); }
  void setHasOlderPage(bool has);
  void setHasNewerPage(bool has);

  // Scrolls until the item's row stands in the middle of the view (as near as the ends of the
  // list allow). False when the key is not loaded (nothing moves) or another scroll took over.
  QCoro::Task<bool> scrollToItem(QString key);
  // Scrolls to the newest item over 300 ms, easing in and out.
  QCoro::Task<bool> scrollToNewest();
  // The same without waiting for it; `context` names it in a failure's log.
  void startScrollToNewest(std::string context);
  bool isAtBottom() const;

  // Floats a widget over the rows, such as a button at the list's foot: it becomes the
  // viewport's child, above the rows, and keeps the place it is given there while they scroll.
  // A widget lying over the list as its sibling would keep the viewport from scrolling by
  // copying what it drew, and each frame would paint the whole viewport again.
  void addOverlay(QWidget* overlay);
  // Places an overlay at `rect` in the coordinates of `area`, an ancestor of the list: the
  // viewport, which an overscroll shifts off the area, keeps it whole as far as it can.
  void placeOverlay(QWidget* overlay, QRect rect, const QWidget* area) const;

  // The built row of an item; null when it is out of view.
  QWidget* rowOf(const QString& key) const { return _rows.value(key); }
  int builtRowCount() const { return int(_rows.size()); }
  // No page is loading and every row in view and in the margin is built: nothing is left for
  // later turns.
  bool isIdle() const { return !_older.loading && !_newer.loading && nearestUnbuiltInMargin() < 0; }
  // The selected text, rows in list order; copied to the clipboard with the copy key.
  QString selectedText() const { return _selection.text(); }

 protected:
  bool event(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // A row whose screen position a change keeps, measured from the viewport's top or bottom.
  struct Anchor {
    QString key;
    int distance = 0;
    bool fromBottom = false;
  };
  // A row on screen as last placed, with its index in the list then.
  struct Placed {
    int index = -1;
    Anchor anchor;
  };
  struct Edge {
    PageLoader loader;
    bool hasPage = false;
    bool loading = false;
    // After a failure, the next request waits for the user to scroll.
    bool failed = false;
  };

  // Drops the rows of changed and removed items and places the list again, keeping still the
  // rows that were on screen, `shown`, as far as the change allows.
  void itemsChanged(const std::vector<Placed>& shown, const std::vector<QString>& changed);
  int scrollMax() const;
  // Distance from the content's bottom to the viewport's bottom.
  qint64 offset() const;
  void setOffset(qint64 offset);
  int screenTopOf(int index) const;

  // The topmost (or bottom-most) row on screen as last placed.
  std::optional<Anchor> placedAnchor(bool fromBottom) const;
  // The rows on screen as last placed, top to bottom.
  std::vector<Placed> placedOnScreen() const;
  // The row on screen before a change that is to stand still after it.
  std::optional<Anchor> anchorAfterChange(const std::vector<Placed>& shown) const;
  // Scrolls so that the anchor stands where it stood, or to the bottom.
  void restore(const std::optional<Anchor>& anchor, bool atBottom);
  // Builds and measures the rows in view (and with `fillMargin`, the margin's for a turn's
  // budget), keeping the anchor still, then places them and drops the rows beyond the margin.
  void updateRows(const std::optional<Anchor>& anchor, bool atBottom, bool fillMargin = false);
  // The items in view, or in view and the margin: [first, last], newest first.
  std::pair<int, int> rowRange(int margin) const;
  void buildMargin(const std::optional<Anchor>& anchor, bool atBottom);
  // The item nearest the view in the margin whose row is not built; -1 when none.
  int nearestUnbuiltInMargin() const;
  bool buildAndMeasure(int first, int last);
  void dropRowsOutside(int first, int last);
  void dropRow(const QString& key);
  // Moves the rows by `dy` with what they drew, leaving the overlays where they stand.
  void scrollRows(int dy);
  void placeRows();
  int measure(QWidget* row) const;
  void remeasureBuiltRows();

  void maybeRequestPages();
  QCoro::Task<> loadPage(Edge& edge);
  QCoro::Task<bool> animateScroll(std::function<int()> target, int durationMs);
  void stopScrollAnimation();

  QList<SelectionHook*> rowTexts(const QString& key) const;
  std::optional<MessageSelection::Point> selectionPointAt(QPoint pos) const;
  QList<QString> builtKeys() const { return _rows.keys(); }
  void extendSelection();
  void autoScrollTick();
  // Offers the press to the widget under it, then to its parents, until one takes it.
  void longPressed();
  // The press is over: a selection stops following the pointer.
  void pressReleased();

  RowBuilder _buildRow;
  MessageListLayout _layout{kEstimatedRowHeight};
  QHash<QString, QWidget*> _rows;
  QList<QPointer<QWidget>> _overlays;
  // Dropped rows until their deletion on the next turn.
  QWidget* _droppedRows = nullptr;
  core::OncePerTurn _droppedRowsDeletion{
      this,
      [this] { qDeleteAll(_droppedRows->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)); }};
  // The items whose rows are kept, in view and in the margin as last placed: [first, last],
  // newest first. Rows of the margin may not be built yet.
  std::pair<int, int> _builtRange{0, -1};
  bool _updating = false;
  // Time spent building rows in view since the margin's last turn.
  qint64 _viewBuildNs = 0;
  core::OncePerTurn _marginFill{this, [this] { updateRows(placedAnchor(false), _atBottom, true); }};
  // Where the rows were last placed: the viewport's height and whether at the bottom.
  int _placedHeight = 0;
  bool _atBottom = true;
  Edge _older;
  Edge _newer;
  QPointer<QVariantAnimation> _scrollAnimation;

  MessageSelection _selection;
  bool _selecting = false;
  QPoint _dragPos;
  QTimer _autoScroll;
  PressGesture _press{*viewport(), kLongPressMs, [this] { longPressed(); },
                      [this] { pressReleased(); }};
};

}  // namespace lumra::conversation
