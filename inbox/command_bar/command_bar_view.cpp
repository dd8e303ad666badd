/*
 * Shows the palette and turns widget events into calls on `_wm`, which holds the state;
 * subscriptions and hooks carry the changes back to the widgets. On each new step the prompt,
 * badges and side choice are refreshed, and the page listens to that step's own suggestion load,
 * which decides between list, error and spinner. The constructor depends on its order: widgets
 * first, then `_wm` with hooks into them, then the model and subscriptions, and `init()` near the
 * end.
 */
#include "inbox/command_bar/command_bar_view.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <algorithm>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/routing/router_outlet.h"
#include "core/uncaught_errors.h"
#include "core/ui/card.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/theme.h"
#include "inbox/command_bar/command_bar_list_model.h"
#include "inbox/command_bar/command_bar_tile.h"
#include "inbox/command_bar/command_shortcut.h"
#include "inbox/command_bar/selected_param_badge.h"
#include "inbox/command_bar/wrapping_row_layout.h"

namespace lumra::inbox {

CommandBarView::CommandBarView(CommandBarRepository& commandBarRepository,
                               core::AppEventsRepository& appEvents,
                               core::AnalyticsRepository& analytics, std::function<void()> close,
                               BarCommand* initialCommand, QWidget* parent)
    : QWidget(parent), _close(std::move(close)) {
  const auto& theme = core::ui::appTheme();
  setAttribute(Qt::WA_StyledBackground, false);
  // Without tracking, Qt delivers moves only while a button is held. Page, card, list and viewport
  // each turn it on, so that a move passed up from child to parent still arrives.
  setMouseTracking(true);

  auto* card = new core::ui::Card(this);
  _card = card;
  _card->setMouseTracking(true);
  auto* body = card->body();
  body->setSpacing(theme.spacingPx(2));

  _badges = new QWidget(_card);
  // Long titles wrap onto further lines rather than widen the card.
  _badgesLayout = new WrappingRowLayout(_badges, theme.spacingPx(1));
  _badgesLayout->setContentsMargins(0, 0, 0, 0);
  _badges->hide();
  body->addWidget(_badges);

  auto* inputRow = new QHBoxLayout();
  _input = new QLineEdit(_card);
  _input->setFrame(false);
  _input->setFont(theme.typography.font(core::ui::TextSize::base));
  // Without a frame the text would sit on the card's edge.
  _input->setTextMargins(theme.spacingPx(3), theme.spacingPx(2), theme.spacingPx(3),
                         theme.spacingPx(2));
  _input->setPlaceholderText(QString::fromUtf8(CommandBarViewWm::kDefaultPrompt));
  // The filter sees keys before the line edit does, so arrows, Tab and Enter steer the list while
  // the focus stays in the text.
  _input->installEventFilter(this);
  inputRow->addWidget(_input, 1);
  _sideChoice = new QComboBox(_card);
  _sideChoice->hide();
  inputRow->addWidget(_sideChoice);
  body->addLayout(inputRow);

  _list = new QListView(_card);
  _list->setFrameShape(QFrame::NoFrame);
  // A click on a row must not take the keyboard from the input, where the keys are handled.
  _list->setFocusPolicy(Qt::NoFocus);
  _list->setMouseTracking(true);
  _list->viewport()->setMouseTracking(true);
  _list->viewport()->installEventFilter(this);
  _list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _list->setUniformItemSizes(true);
  _list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _list->setItemDelegate(new CommandBarTile(_list));
  body->addWidget(_list, 1);

  _progress = new core::ui::ProgressIndicator(20, _card);
  body->addWidget(_progress, 1, Qt::AlignCenter);
  _progress->hide();
  _error = new QLabel(_card);
  _error->setTextFormat(Qt::PlainText);
  _error->setAlignment(Qt::AlignCenter);
  _error->setWordWrap(true);
  body->addWidget(_error, 1);
  _error->hide();

  _wm = std::make_unique<CommandBarViewWm>(
      commandBarRepository, appEvents, analytics,
      CommandBarViewHooks{
          .close =
              [this] {
                // Drops a second request made before the queued call has run, such as Esc pressed
                // twice.
                if (_closing) return;
                _closing = true;
                // Queued on the application, not on this page: closing destroys the page.
                QMetaObject::invokeMethod(
                    qApp,
                    [close = _close, page = QPointer<CommandBarView>(this)] {
                      if (page && page->isOpen()) close();
                    },
                    Qt::QueuedConnection);
              },
          .focusInput = [this] { _input->setFocus(); },
          .scrollToTop = [this] { _list->scrollToTop(); },
          .scrollToRow =
              [this](int row, bool toBottom) {
                _list->scrollTo(_model->index(row), toBottom ? QAbstractItemView::PositionAtBottom
                                                            : QAbstractItemView::PositionAtTop);
              },
      });
  _model = new CommandBarListModel(*_wm, this);
  _list->setModel(_model);

  connect(_input, &QLineEdit::textChanged, this, [this](const QString& text) { _wm->setText(text); });
  _subscriptions.push_back(_wm->text().listen([this](const QString& text) {
    // The comparison ends the round trip between field and state. Text that came from the field is
    // not written back, which would move the cursor to the end.
    if (_input->text() != text) _input->setText(text);
  }));
  _subscriptions.push_back(_wm->stepChanged().addListener([this] { refreshStep(); }));
  _subscriptions.push_back(
      _wm->pointerFocusEnabled().listen([this](bool enabled) { refreshPointer(enabled); }));
  _subscriptions.push_back(_wm->focusedTileIndex().listen([this](int) { _list->viewport()->update(); }));
  // `activated` reports only the user's choices, so filling the box in refreshStep() does not come
  // back here.
  connect(_sideChoice, &QComboBox::activated, this, [this](int index) {
    if (auto* secondary = _wm->currentSecondaryInputParam();
        secondary && index >= 0 && index < static_cast<int>(secondary->suggestions().size()))
      _wm->selectSecondarySuggestion(secondary->suggestions()[index]);
  });
  connect(_list, &QListView::entered, this, [this](const QModelIndex& index) { _wm->focusIndex(index.row()); });
  connect(_list, &QListView::clicked, this, [this](const QModelIndex& index) { _wm->onTileClicked(index.row()); });
  connect(_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { reportVisibility(); });
  connect(_model, &QAbstractItemModel::modelReset, this, [this] {
    // Measured on a later turn of the event loop, when the view can lay out the new rows. With
    // `this` as context, the call is dropped if the page is gone.
    QTimer::singleShot(0, this, [this] { reportVisibility(); });
  });

  // Comes after the wiring because an initial command can use the hooks, change steps or even
  // complete during this call.
  _wm->init(initialCommand);
  _input->setFocus();
}

CommandBarView::~CommandBarView() {
  // The rows read the palette's state: they go first.
  _list->setModel(nullptr);
  // Left to the QObject parent, the model would be deleted after `_wm`, to which it holds a
  // reference.
  delete _model;
  _subscriptions.clear();
  _suggestions.cancel();
  _wm->dispose();
}

bool CommandBarView::isOpen() const {
  // A command may have opened another dialog in its place (the settings): that one stays.
  const auto* outlet = qobject_cast<const core::routing::RouterOutlet*>(parentWidget());
  return !outlet || outlet->dialog() == this;
}

QStringList CommandBarView::badgeTitles() const {
  QStringList titles;
  for (auto* badge : _badges->findChildren<SelectedParamBadge*>(Qt::FindDirectChildrenOnly))
    titles << badge->title();
  return titles;
}

QString CommandBarView::errorText() const { return _error->isVisible() ? _error->text() : QString(); }

void CommandBarView::refreshStep() {
  auto* command = _wm->selectedCommand();
  _input->setPlaceholderText(_wm->prompt().value_or(QString::fromUtf8(CommandBarViewWm::kDefaultPrompt)));

  // takeAt() hands over the layout item but not its widget, so both are deleted here. Index 0 is
  // taken until the layout is empty.
  while (auto* item = _badgesLayout->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (command) {
    for (const auto& value : command->selectedSuggestions().value())
      _badgesLayout->addWidget(new SelectedParamBadge(value->title(), _badges));
  }
  _badges->setVisible(command && !command->selectedSuggestions().value().empty());

  auto* secondary = _wm->currentSecondaryInputParam();
  _sideChoice->clear();
  if (secondary) {
    for (const auto& suggestion : secondary->suggestions()) _sideChoice->addItem(suggestion->title());
    const auto& chosen = _wm->secondarySuggestion().value();
    const auto& options = secondary->suggestions();
    const auto at = std::find(options.begin(), options.end(), chosen);
    // An index of -1 leaves the box with nothing chosen, as when the step has no default.
    _sideChoice->setCurrentIndex(at == options.end() ? -1 : static_cast<int>(at - options.begin()));
  }
  _sideChoice->setVisible(secondary != nullptr);

  // Each step has a new load object, so the listener moves to it. The state is then read once
  // directly, because the load may have finished before the listener was attached.
  _suggestions = _wm->suggestions() ? _wm->suggestions()->addListener([this] { refreshSuggestionsState(); })
                                    : core::Subscription();
  refreshSuggestionsState();
}

void CommandBarView::refreshSuggestionsState() {
  // Exactly one of list, error and spinner is shown. Command mode has no load and gets the list;
  // loaded data, even with no entries, wins over an error; with neither, the spinner shows.
  const auto* load = _wm->selectedCommand() ? _wm->suggestions() : nullptr;
  const bool hasList = !load || load->data().has_value();
  _list->setVisible(hasList);
  _error->setVisible(!hasList && load->error());
  if (!hasList && load->error()) _error->setText(QString::fromStdString(core::describeError(load->error())));
  _progress->setVisible(!hasList && !load->error());
}

void CommandBarView::refreshPointer(bool enabled) {
  if (enabled) {
    unsetCursor();
  } else {
    setCursor(Qt::BlankCursor);
  }
  // While the keyboard leads, rows scrolling under a resting pointer must not count as entered.
  // Moves then skip the viewport and climb to the page's mouseMoveEvent(), which turns the pointer
  // back on.
  _list->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

void CommandBarView::reportVisibility() {
  const QRect viewport = _list->viewport()->rect();
  // Tells `_wm` how much of each row shows, so it can decide whether a focus move must scroll. A
  // 54-pixel row with 27 pixels in view gives 0.5, and one scrolled out gives 0. Rows not laid out
  // yet keep their last value.
  for (int row = 0; row < _model->rowCount(); ++row) {
    const QRect rect = _list->visualRect(_model->index(row));
    if (rect.height() <= 0) continue;
    const QRect visible = rect.intersected(viewport);
    _wm->onTileVisibilityChanged(row, visible.isEmpty() ? 0.0 : double(visible.height()) / rect.height());
  }
}

// True means the key is used up and the line edit never sees it; false lets it be typed, as with a
// plain K.
bool CommandBarView::handleKey(QKeyEvent& event) {
  const bool repeat = event.isAutoRepeat();
  // Masks a flag that Qt can set for arrow keys on macOS, as it would upset the exact comparison
  // below.
  const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
  switch (event.key()) {
    case Qt::Key_Escape:
      _wm->close();
      return true;
    case Qt::Key_K:
      if (modifiers != kCommandModifier) return false;
      // A repeat is swallowed without closing, so holding the keys down cannot shut a palette they
      // have just opened.
      if (!repeat) _wm->close();
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // One press picks one row; repeats would otherwise run on into the next step.
      if (!repeat) _wm->selectFocusedTile();
      return true;
    case Qt::Key_Up:
    case Qt::Key_Backtab:
      _wm->focusPrevious();
      return true;
    case Qt::Key_Down:
      _wm->focusNext();
      return true;
    case Qt::Key_Tab:
      if (modifiers & Qt::ShiftModifier) {
        _wm->focusPrevious();
      } else {
        _wm->focusNext();
      }
      return true;
    default:
      return false;
  }
}

bool CommandBarView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _input && event->type() == QEvent::KeyPress)
    return handleKey(static_cast<QKeyEvent&>(*event));
  // The move is noted but not consumed, since the list needs it to report the row entered.
  if (event->type() == QEvent::MouseMove) _wm->onMouseMove();
  return QWidget::eventFilter(watched, event);
}

void CommandBarView::mousePressEvent(QMouseEvent* event) {
  // Presses that the card's children ignore also climb up to here, hence the test against the
  // card's rectangle.
  if (!_card->geometry().contains(event->position().toPoint())) _wm->close();
  QWidget::mousePressEvent(event);
}

void CommandBarView::mouseMoveEvent(QMouseEvent* event) {
  _wm->onMouseMove();
  QWidget::mouseMoveEvent(event);
}

void CommandBarView::resizeEvent(QResizeEvent* event) {
  layoutCard();
  QWidget::resizeEvent(event);
}

void CommandBarView::layoutCard() {
  // The card is in no layout and is placed by hand. A 1000x600 page leaves room for 904x504, so
  // the card takes its maximum of 700x380 at (150, 110); a 600x300 page gives 504x204 at (48, 48).
  const QSize room = size() - QSize(2 * kMargin, 2 * kMargin);
  const QSize card(std::min(room.width(), kMaxCardSize.width()),
                   std::min(room.height(), kMaxCardSize.height()));
  // On a page narrower or lower than both margins together the size would be negative;
  // expandedTo() raises it to 0.
  _card->setGeometry(QRect(QPoint((width() - card.width()) / 2, (height() - card.height()) / 2),
                           card.expandedTo(QSize(0, 0))));
}

void CommandBarView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 140));
}

}  // namespace lumra::inbox
