/*
 * Lays out the chat page and carries input and state between its widgets and one ChatsViewState.
 * The constructor makes the state first, with hooks back into the lists, then the model, the
 * widgets, the listeners and last the key bindings. Presses, menu picks and keys call into the
 * state; its observable values come back through the subscriptions and move the focus, swap the
 * contents of the pane or resize the page. Row numbers passed by the state count in the list in
 * use, which is the one currentList() picks.
 */
#include "inbox/chats/chats_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/assets/asset_images.h"
#include "core/assets/bootstrap_icons.h"
#include "core/assets/svg_pixmap_cache.h"
#include "core/fire_and_forget.h"
#include "core/ui/button.h"
#include "core/ui/chats_text_styles.h"
#include "core/ui/theme.h"
#include "core/ui/toast.h"
#include "core/ui/tooltip.h"
#include "inbox/chats/reminders/reminders_button.h"
#include "inbox/chats/tab_bar/search_field_placeholder.h"
#include "inbox/chats/tile/dialog_context_menu.h"

namespace lumra::inbox {

namespace {

// Tells eventFilter() whether plain keys belong to the widget. A read-only field does not count,
// so the page's keys go on working while one has the keyboard. The three classes are asked in turn
// because they share no base class that has isReadOnly().
bool typesText(const QWidget& widget) {
  if (auto* line = qobject_cast<const QLineEdit*>(&widget)) return !line->isReadOnly();
  if (auto* edit = qobject_cast<const QPlainTextEdit*>(&widget)) return !edit->isReadOnly();
  if (auto* edit = qobject_cast<const QTextEdit*>(&widget)) return !edit->isReadOnly();
  return false;
}

constexpr int kSettingsIconSize = 18;
constexpr int kSearchCloseIconSize = 16;
constexpr std::chrono::seconds kHintDuration{60};

// Runs a synchronous step of the page the way its asynchronous ones run: a failure goes to the
// uncaught-error handler instead of unwinding through Qt.
QCoro::Task<> runStep(std::function<void()> step) {
  // A QCoro task runs at once up to its first suspension, and nothing suspends before the step, so
  // the step has run by the time runStep() returns. What it throws is kept in the task.
  step();
  co_return;
}

// Sends a plain call down the same road as the asynchronous steps, with `what` as its label. As
// the step has run by the time this returns, it may refer to things that live only as long as the
// caller's own call, as the command action does.
void startStep(std::function<void()> step, const char* what) {
  ChatsViewState::start(runStep(std::move(step)), what);
}

// An icon button of the header.
class HeaderIconButton final : public QAbstractButton {
 public:
  HeaderIconButton(const core::SvgGenImage& icon, QString name, QWidget* parent)
      : QAbstractButton(parent), _icon(icon) {
    // A click must not take the keyboard: pressing a header button while the user types in the
    // search field would otherwise end the field's focus.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(std::move(name));
    setFixedSize(32, 32);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto& colors = core::ui::appTheme().colors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colors.accent);
      painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // The button is 32 wide and the icon 18, so the icon starts at (32 - 18) / 2 = 7 from the left
    // and the top. The pixel ratio is read at each paint because the window may have moved to
    // another screen.
    painter.drawPixmap(
        QPoint((width() - kSettingsIconSize) / 2, (height() - kSettingsIconSize) / 2),
        _pixmaps.pixmap(_icon, colors.mutedForeground, devicePixelRatioF()));
  }
  // paintEvent() reads underMouse() only when it runs, so entering and leaving must each ask for a
  // repaint, or the accent background would come and go late.
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }

 private:
  core::SvgGenImage _icon;
  core::SvgPixmapCache _pixmaps{{kSettingsIconSize, kSettingsIconSize}};
};

// The header: no keyboard focus, and a drag anywhere on it moves the window.
class ChatsHeader final : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // A press that a child accepts, such as one on a button, does not get here, so only the bare
    // parts of the header drag the window. The handle is null until the native window exists.
    if (event->button() == Qt::LeftButton && window()->windowHandle())
      window()->windowHandle()->startSystemMove();
  }
};

// The row of the page under the header: it takes the keyboard when the page first shows.
class ChatsBody final : public QWidget {
 public:
  // Strong focus lets the body take the keyboard by Tab, by a click and from code. It needs that
  // as the focus proxy of the page and as the place the keyboard goes when the search field gives
  // it up.
  explicit ChatsBody(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
};

}  // namespace

// The WhatsApp first-load progress across the top edge; draws nothing at 0.
class WaLoadingBar final : public QWidget {
 public:
  explicit WaLoadingBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(ChatsView::kProgressHeight);
  }
  void setProgress(double progress) {
    // Values outside the range are held to it: 1.2 fills the bar and -0.1 clears it.
    _progress = std::clamp(progress, 0.0, 1.0);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // An empty bar still keeps its height, so the header does not jump when loading starts. At
    // 0.25 in a page 1200 wide, the second fill covers 300 over the background.
    if (_progress <= 0) return;
    QPainter painter(this);
    painter.fillRect(rect(), core::ui::appTheme().colors.background);
    painter.fillRect(QRectF(0, 0, width() * _progress, height()), QColor(0x22, 0xC5, 0x5E));
  }

 private:
  double _progress = 0;
};

// The order matters. The state's hooks use _list, _results and _model, which are still null while
// the state is built, so none of them may run during that time. buildHeader() and buildColumn() in
// turn need the state, and the column also needs the tile and the model. The sizes and the add
// button are set only once all these widgets exist.
ChatsView::ChatsView(ChatsPageServices& services, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _tile(std::make_unique<DialogTile>(core::ui::ChatsTextStyles(core::ui::appTheme()),
                                         services.datePatterns)) {
  setAutoFillBackground(true);
  _state = std::make_unique<ChatsViewState>(
      services,
      ChatsViewState::ViewHooks{
          .scrollToTop = [this] { _list->scrollToTop(); },
          .visibleFraction = [this](int row) { return visibleFraction(row); },
          .scrollTo = [this](int row, auto edge) { scrollToRow(row, edge); },
          .scrollResultsToTop = [this] { _results->list().scrollToTop(); },
          .scrollToDialog =
              [this](const DialogPtr& dialog) {
                // A chat the model does not list gives a row below 0, and then the list stays
                // where it is.
                if (const int row = _model->rowOf(dialog->id()); row >= 0)
                  _list->scrollTo(_model->index(row), QAbstractItemView::PositionAtCenter);
              },
          .showHint = [this](
                          auto step, auto hint,
                          auto onClosed) { showHint(step, std::move(hint), std::move(onClosed)); },
      });
  _model = std::make_unique<ChatsListModel>(_state->chats().chatsListController());

  auto* page = new QVBoxLayout(this);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(0);
  _progress = new WaLoadingBar(this);
  page->addWidget(_progress);
  page->addWidget(buildHeader());
  auto* body = new ChatsBody(this);
  _body = body;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(buildColumn());
  _pane = new QWidget(body);
  auto* paneLayout = new QVBoxLayout(_pane);
  paneLayout->setContentsMargins(0, 0, 0, 0);
  // Without a start view service an empty widget takes the place, so updatePane() can show and
  // hide _startView without a null test.
  _startView = services.startView ? services.startView(_pane) : new QWidget(_pane);
  paneLayout->addWidget(_startView);
  _paneLayout = paneLayout;
  row->addWidget(_pane, 1);
  page->addWidget(body, 1);
  // Focus given to the page lands on the body; showEvent() relies on this proxy being set.
  setFocusProxy(body);

  _progressSubscription = _state->waLoading().progress().listen(
      [this](double progress) { _progress->setProgress(progress); });
  _focusModeAnimation.setDuration(static_cast<int>(kFocusModeAnimation.count()));
  // The value runs between 0, everything open, and 1, header and column shut. Each step sets real
  // sizes, so the pane grows as they shrink.
  connect(&_focusModeAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { applyFocusMode(value.toReal()); });
  _focusModeSubscription =
      _state->focusMode().focusMode().listen([this](bool on) { onFocusModeChanged(on); });
  // In full screen the gap goes from 48 to 0 and the tabs start at the left edge.
  _fullScreenSubscription = _state->windowListener().fullScreen().listen(
      [this](bool fullScreen) { _gap->setFixedWidth(fullScreen ? 0 : kWindowButtonsGap); });
  _focusedSubscription =
      _state->focusing().focusedDialog().listen([this](const auto&) { onFocusedDialogChanged(); });
  bindSearchField();
  // The add button depends on whether the list is empty and whether it is loading, so it is worked
  // out again at each change of the controller. The selected tab and search mode count too: the
  // tab listener below and onSearchModeChanged() cover those.
  _listSubscription = _state->chats().chatsListController().listen([this] {
    updateEmptyListButton();
    _memoryRelease.changed();
  });
  _tabSubscription = _state->splitInboxes().selectedFilterTab().listen(
      [this](const auto&) { updateEmptyListButton(); });
  // Gives the header, the column and the pane their first sizes, those of the open page.
  applyFocusMode(0);
  updateEmptyListButton();

  _keyActions = ChatsKeyActions{
      .onCommandSelected =
          [this](BarCommand& command) {
            startStep([this, &command] { _state->commandBar().onCommandSelected(command); },
                      "running a command");
          },
      .focusIndex = [this](int index) { _state->focusing().focusIndex(index); },
      .focusSearch = [this] { _state->search().focusSearch(); },
      .onEscapeTap = [this] { _state->onEscapeTap(); },
      .onEnterPressed =
          [this] { startStep([this] { _state->onEnterPressed(); }, "ChatsView.onEnterPressed"); },
      .openNextFilter =
          [this] {
            ChatsViewState::start(_state->splitInboxes().openNextFilter(), "selecting a tab");
          },
      .openPreviousFilter =
          [this] {
            ChatsViewState::start(_state->splitInboxes().openPreviousFilter(), "selecting a tab");
          },
      .focusPrevious = [this] { _state->focusing().focusPrevious(); },
      .focusNext = [this] { _state->focusing().focusNext(); },
      .openCommandBar = [this] { _state->commandBar().openCommandBar(); },
  };
  // Comes after _keyActions is filled, because the bindings are built from it.
  rebuildKeyBindings();
  // Installed on the application, since only there does the page see a key before the widget that
  // has the keyboard. The price is that events of other widgets and windows pass through
  // eventFilter() too.
  qApp->installEventFilter(this);
}

// Takes the page apart in order. The filter goes first, so no key or resize reaches a page that is
// half gone. The state is disposed of while its hooks still have lists to call. The widgets go
// before the state object itself, which the tab bar, the results and the tile actions refer to.
ChatsView::~ChatsView() {
  qApp->removeEventFilter(this);
  _focusModeAnimation.stop();
  _state->dispose();
  // The list view paints with the model and the tile, which are members: it goes first.
  for (auto* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) delete child;
}

QWidget* ChatsView::buildHeader() {
  _header = new ChatsHeader(this);
  _header->setFocusPolicy(Qt::NoFocus);
  auto* row = new QHBoxLayout(_header);
  row->setContentsMargins(0, 0, kPaneMargin, 0);
  row->setSpacing(4);
  _gap = new QWidget(_header);
  _gap->setFixedWidth(kWindowButtonsGap);
  row->addWidget(_gap);
  _tabBar = new ChatsTabBar(
      _state->splitInboxes(),
      [this] {
        startStep([this] { _state->commandBar().openCreateSplitInboxCommand(); },
                  "CommandBarWm.openCreateSplitInboxCommand");
      },
      _header);
  row->addWidget(_tabBar, 1);
  auto* palette = new HeaderIconButton(core::assets::icons::auth::command, "Command bar", _header);
  palette->setToolTip(QStringLiteral("You can open the command bar by pressing ⌘ + K"));
  connect(palette, &QAbstractButton::clicked, this,
          [this] { _state->commandBar().onCommandBarButtonPressed(); });
  row->addWidget(palette);
  if (_services.reminders) row->addWidget(new RemindersButton(*_services.reminders, _header));
  auto* settings = new HeaderIconButton(core::assets::icons::settings, "Settings", _header);
  connect(settings, &QAbstractButton::clicked, this, [this] {
    // The button is there even when no settings action was given; a press then does nothing.
    if (_services.openSettings) startStep(_services.openSettings, "opening the settings");
  });
  row->addWidget(settings);
  return _header;
}

// The chat list, the search results and the add button share one place in the column, and one of
// them shows at a time. Their visibility is settled in onSearchModeChanged() and
// updateEmptyListButton(), so a change to one of these methods has to keep the other in step.
QWidget* ChatsView::buildColumn() {
  _column = new QWidget(this);
  auto* column = new QVBoxLayout(_column);
  column->setContentsMargins(kPaneMargin, 0, kPaneMargin, 0);
  column->setSpacing(4);
  auto& unread = _state->unreadFilter();
  auto* placeholder = new SearchFieldPlaceholder(unread.readFilter(), [this] {
    ChatsViewState::start(_state->unreadFilter().toggleUnreadFilter(), "toggling the read filter");
  });
  auto* close = new core::ui::Button(QString(), core::ui::ButtonVariant::ghost);
  close->setButtonSize(core::ui::ButtonSize::icon);
  close->setFocusPolicy(Qt::NoFocus);
  close->setFont(core::BootstrapIcons::app().font(kSearchCloseIconSize));
  close->setText(core::BootstrapIcons::app().glyph("x-lg"));
  close->setAccessibleName(QStringLiteral("Close search"));
  close->hide();
  connect(close, &QAbstractButton::clicked, this,
          [this] { _state->search().exitFromSearch(true); });
  _searchClose = close;
  _search = new core::ui::SearchTextField(placeholder, close, true, _column);
  column->addWidget(_search);

  const auto menu = [this](const DialogPtr& dialog) { return rowMenu(dialog); };
  // With null as the extra action, a press in this list only focuses the chat, and the pane
  // follows from that. The results add onSearchChatPressed() as a second step.
  _list = new ChatsListView(*_model, *_tile, tileActions(nullptr), menu, _column);
  column->addWidget(_list, 1);
  _results = new SearchResultsView(_state->search().results(), *_tile,
                                   tileActions([this](const DialogPtr& dialog) {
                                     _state->search().onSearchChatPressed(dialog);
                                   }),
                                   menu, _column);
  _results->hide();
  column->addWidget(_results, 1);

  auto* add = new core::ui::Button(QStringLiteral("Add Chat to Split Inbox"),
                                   core::ui::ButtonVariant::primary, _column);
  connect(add, &QAbstractButton::clicked, this, [this] {
    startStep([this] { _state->commandBar().runSelectChatToAddToSplitInboxCommand(); },
              "CommandBarWm.runSelectChatToAddToSplitInboxCommand");
  });
  _addChatButton = add;
  column->addWidget(add, 0, Qt::AlignHCenter | Qt::AlignTop);
  // Takes the free height when both lists are hidden, which holds the add button at the top. While
  // a list shows, its stretch of 1 claims that height and this spacer gets none.
  column->addStretch(0);
  if (auto* update = _state->update()) {
    // Laid over the bottom of the column rather than in its layout, so the list keeps its height.
    _updateBanner = new UpdateAppWidget(*update, _column);
  }
  return _column;
}

// Used by both lists. The actions read the focused chat from the state when they are called and
// keep no copy, so a repaint is enough to move the selection from one row to another.
DialogTileDelegate::Actions ChatsView::tileActions(
    std::function<void(const DialogPtr&)> onChatPressed) {
  return DialogTileDelegate::Actions{
      .isSelected =
          [this](const core::UnifiedDialogEntity& dialog) {
            const auto& focused = _state->focusing().focusedDialog().value();
            return focused && focused->id() == dialog.id();
          },
      .showMessengerIconAlways =
          [this] {
            return _services.showMessengerIconAlways && _services.showMessengerIconAlways();
          },
      .onPressed =
          [this, onChatPressed = std::move(onChatPressed)](const DialogPtr& dialog, int row) {
            const auto& focused = _state->focusing().focusedDialog().value();
            // Focus comes first, so that onChatPressed finds the chat already focused. Pressing
            // the row that has the focus skips this step but still runs onChatPressed. The row
            // counts in the pressed list, which is also the one the state takes indices from, as
            // the other is hidden.
            if (!focused || focused->id() != dialog->id()) _state->focusing().focusIndex(row);
            if (onChatPressed) onChatPressed(dialog);
          },
      .onClose =
          [this](const DialogPtr& dialog) {
            ChatsViewState::start(_state->compose().deleteComposeChat(dialog->id()),
                                  "deleting a compose chat");
          },
      .onShown =
          [this](const DialogPtr& dialog) {
            if (_services.dialogRecords)
              ChatsViewState::start(dialog->onDialogVisible(this, *_services.dialogRecords),
                                    "binding a chat's record");
          },
      .draggedOver = &_state->splitInboxes().dialogDraggedOverTab(),
  };
}

// The field and the search's state follow each other both ways: text and keyboard focus.
void ChatsView::bindSearchField() {
  auto& search = _state->search();
  auto& edit = _search->lineEdit();
  connect(&edit, &QLineEdit::textChanged, this,
          [&search](const QString& text) { search.text().set(text); });
  _searchTextSubscription = search.text().listen([&edit](const QString& text) {
    // Typing sets the state's text, which comes straight back here. Without the test, setText()
    // would run on each key and put the caret at the end, even while the user types in the middle
    // of the query.
    if (edit.text() != text) edit.setText(text);
  });
  connect(_search, &core::ui::SearchTextField::focusChanged, this,
          [&search](bool focused) { search.hasFocus().set(focused); });
  _searchFocusSubscription = search.hasFocus().listen([this, &edit](bool focused) {
    // Ends the round trip when the field already agrees with the state. It also matters when the
    // field has lost the keyboard to another widget, say the message input: the body then does not
    // take it from there.
    if (focused == edit.hasFocus()) return;
    // Not a shortcut focus, which would select the query that the field gets back.
    if (focused) return edit.setFocus(Qt::OtherFocusReason);
    // The page keeps the keyboard, so its keys go on working.
    _body->setFocus(Qt::OtherFocusReason);
  });
  _searchModeSubscription =
      search.searchModeIsActive().listen([this](bool on) { onSearchModeChanged(on); });
}

// Only the results and the close button follow the flag directly. The list is left to
// updateEmptyListButton(), because when search ends either the list or the add button may be due.
void ChatsView::onSearchModeChanged(bool on) {
  _searchClose->setVisible(on);
  _results->setVisible(on);
  updateEmptyListButton();
}

// Has to pick by the same flag as ChatsViewState::currentChatsList(). The rows the state asks
// about are positions in that list, so a different choice here would measure or scroll to another
// chat.
ChatsListView& ChatsView::currentList() {
  return _state->search().searchModeIsActive().value() ? _results->list() : *_list;
}

// Runs anew for the chat whose menu is asked for. The actions hold a reference to the state
// object, not to anything local, and get the chat as an argument, so they can run after this
// method has returned.
std::vector<core::ui::MenuItem> ChatsView::rowMenu(const DialogPtr& dialog) {
  auto& state = *_state;
  return dialogMenuItems(
      dialog,
      DialogMenuActions{
          .toggleNotificationSettings =
              [&state](const DialogPtr& d) {
                ChatsViewState::start(state.notifications().toggleNotificationSettings(*d),
                                      "muting a chat");
              },
          .markRead = [&state](const DialogPtr& d) { state.onMarkRead(d->id()); },
          .isDialogImportant =
              [&state](const core::UnifiedObjectId& id) {
                return state.important().isDialogImportant(id);
              },
          .toggleImportant =
              [&state](const DialogPtr& d) {
                ChatsViewState::start(state.important().toggleImportant(d),
                                      "toggling whether a chat is important");
              },
          .addToSplitInbox =
              [&state](const DialogPtr& d) {
                startStep([&state, d] { state.commandBar().runAddChatToSplitInboxCommand(d); },
                          "CommandBarWm.runAddChatToSplitInboxCommand");
              },
          .splitInboxSelected =
              [&state] { return state.splitInboxes().selectedSplitInbox().has_value(); },
          .removeFromSplitInbox =
              [&state](const DialogPtr& d) {
                // Asked again when the item is picked, as the selected tab may have changed since
                // the menu was built. With no split inbox selected by then, nothing is removed.
                if (const auto inbox = state.splitInboxes().selectedSplitInbox())
                  ChatsViewState::start(state.splitInboxes().removeChatFromSplitInbox(*inbox, d),
                                        "removing a chat from a split inbox");
              },
      });
}

void ChatsView::rebuildKeyBindings() {
  _keyBindings = buildChatsKeyBindings(_state->commandBar().commandsWithShortcuts(), _keyActions);
}

// Returning true stops a key before its widget gets it, and false lets it go on. Qt offers a key
// that a widget ignores to its parent and runs this filter again for that parent, so one press can
// come through several times, each time with a different `watched`.
bool ChatsView::eventFilter(QObject* watched, QEvent* event) {
  // The banner is in no layout, so it is placed by hand when the column changes size. In a column
  // 600 high, a banner of 70 goes to y = 530 over the full width, and raise() keeps it above the
  // list.
  if (_updateBanner && watched == _column && event->type() == QEvent::Resize) {
    const int height = _updateBanner->sizeHint().height();
    _updateBanner->setGeometry(0, _column->height() - height, _column->width(), height);
    _updateBanner->raise();
    return false;
  }
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  auto* target = qobject_cast<QWidget*>(watched);
  // isAncestorOf() holds only within one window, so a dialog or menu with a window of its own
  // keeps its keys even if the page is its parent. Qt also sends the key to the window object
  // first; that is not a QWidget and passes through.
  if (!target || !isVisible() || (target != this && !isAncestorOf(target))) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Shift and Alt leave a key plain, as they are part of typing. Tab and Backtab are not plain, so
  // from the search field they go to the page's bindings.
  const bool plainKey = !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                        key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab;
  // A text field has the plain keys first: a note takes Enter, the arrows move its caret. What
  // it leaves passes on to its parents: inside the right pane the chat view comes next (an Enter
  // the message input leaves is a send), and what the pane leaves reaches this page at last.
  if (plainKey && (typesText(*target) || (target != this && _pane->isAncestorOf(target))))
    return false;
  // The compose editor and its fields have every key first, Tab and command keys too; what
  // they leave reaches the page from the editor's parent.
  if (_composeView && (target == _composeView || _composeView->isAncestorOf(target))) return false;
  return _keyBindings.handle(*key);
}

// The start waits for the first show, when the page sits in the window that init() is given. Later
// shows neither start the state twice nor move the keyboard.
void ChatsView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (_initialised) return;
  _initialised = true;
  _state->init(window());
  focusProxy()->setFocus(Qt::OtherFocusReason);
}

// setFixedWidth() changes the maximum at once, while width() follows only when the layout runs, so
// this is already right just after a full-screen change.
int ChatsView::windowButtonsGap() const {
  return _gap->maximumWidth();
}

// The chat page learns the new mode at once and the sizes follow over 100 ms. A hidden page goes
// straight to the final sizes, as there is nothing to animate for.
void ChatsView::onFocusModeChanged(bool on) {
  updatePane();
  _focusModeAnimation.stop();
  if (!isVisible()) return applyFocusMode(on ? 1 : 0);
  _focusModeAnimation.setStartValue(on ? 0.0 : 1.0);
  _focusModeAnimation.setEndValue(on ? 1.0 : 0.0);
  _focusModeAnimation.start();
}

// At a collapse of 0.25 the open share is 0.75, giving a header of 45, a column of 225 and margins
// of 6. At 1 all of them are 0 and the pane fills the page below the progress bar.
void ChatsView::applyFocusMode(qreal collapsed) {
  const qreal open = 1 - collapsed;
  _header->setFixedHeight(qRound(kHeaderHeight * open));
  _column->setFixedWidth(qRound(kColumnWidth * open));
  const int margin = qRound(kPaneMargin * open);
  _pane->layout()->setContentsMargins(0, 0, margin, margin);
}

// The button is for a split inbox tab that has no chats to show. While the list is loading, being
// empty says nothing yet, so the list stays and the button does not flash up.
void ChatsView::updateEmptyListButton() {
  const bool searching = _state->search().searchModeIsActive().value();
  const bool show = !searching && _state->splitInboxes().selectedSplitInbox() &&
                    _state->chats().filteredChats().empty() &&
                    !_state->chats().chatsListController().isLoading();
  _addChatButton->setVisible(show);
  _list->setVisible(!show && !searching);
}

// Rows look up the focused chat only while painting, so both viewports are repainted whole; that
// clears the old row as well as marking the new one.
void ChatsView::onFocusedDialogChanged() {
  _list->viewport()->update();
  _results->list().viewport()->update();
  updatePane();
  _memoryRelease.changed();
}

// The chat page for a focused chat, a new compose editor for each compose chat selected, the
// start view for none. A chat page goes with the last chat it showed: the messenger's page in
// it may read what that messenger's log-out frees.
void ChatsView::updatePane() {
  const auto& dialog = _state->focusing().focusedDialog().value();
  const bool focusMode = _state->focusMode().focusMode().value();
  const bool compose = dialog && _state->chats().chatsListController().isComposeDialog(*dialog);
  // A compose chat is kept from the chat page, so at most one of these two flags is true. If the
  // service for the focused kind of chat is not there, both are false and the start view shows.
  const bool showChat = dialog && _services.chatView && !compose;
  const bool showCompose = compose && _services.composeView;
  if (_chatView && !showChat) {
    // Later: this may run inside a call of the page that is going.
    _chatView->hide();
    _chatView->deleteLater();
    _chatView = nullptr;
  }
  if (showChat) {
    // Moving from chat to chat keeps the page and hands it the new chat. A change of focus mode
    // also comes this way, with the same chat and the other flag.
    if (!_chatView) {
      _chatView = _services.chatView(_pane, dialog, focusMode);
      _paneLayout->addWidget(_chatView);
    } else {
      _chatView->setDialog(dialog, focusMode);
    }
  }
  // A compose dialog's native value is its compose chat's row id, in decimal.
  const qint64 composeId = showCompose ? dialog->id().toNativeValueString().toLongLong() : 0;
  if (_composeView && (!showCompose || composeId != _composeViewId)) {
    // Later: this may run inside a call of the editor that is going.
    _composeView->hide();
    _composeView->deleteLater();
    _composeView = nullptr;
  }
  if (showCompose && !_composeView) {
    _composeView = _services.composeView(_pane, composeId);
    _composeViewId = composeId;
    _paneLayout->addWidget(_composeView);
  }
  _startView->setVisible(!showChat && !showCompose);
  if (_chatView) _chatView->show();
}

// The share of a row's height inside the viewport: a row 80 high with 20 showing gives 0.25. A row
// scrolled right out gives 0, and so does an index without a rectangle.
double ChatsView::visibleFraction(int row) {
  auto& list = currentList();
  const QRect rect = list.visualRect(list.chatsModel().index(row));
  if (!rect.isValid() || rect.height() <= 0) return 0;
  const QRect shown = rect.intersected(list.viewport()->rect());
  return static_cast<double>(shown.height()) / rect.height();
}

void ChatsView::scrollToRow(int row, FocusingListChatsWm::ScrollEdge edge) {
  auto& list = currentList();
  list.scrollTo(list.chatsModel().index(row), edge == FocusingListChatsWm::ScrollEdge::end
                                                  ? QAbstractItemView::PositionAtBottom
                                                  : QAbstractItemView::PositionAtTop);
}

void ChatsView::showHint(core::OnboardingStep, OnboardingWm::Hint hint,
                         std::function<void()> onClosed) {
  // After the current frame, so the toast finds the window laid out. The card is built then
  // too: the toast shows it with itself.
  QTimer::singleShot(0, this, [this, hint = std::move(hint), onClosed = std::move(onClosed)] {
    // The timer has the page as its context, so a page destroyed before the next turn of the event
    // loop drops this call. The hint and the callback are moved into the lambda to last until
    // then.
    auto* card = new QWidget();
    auto* layout = new QVBoxLayout(card);
    const auto& theme = core::ui::appTheme();
    auto* title = new QLabel(hint.title, card);
    title->setWordWrap(true);
    title->setFont(theme.typography.font(core::ui::TextSize::sm));
    auto* text = new QLabel(hint.text, card);
    text->setWordWrap(true);
    text->setFont(theme.typography.font(core::ui::TextSize::xs));
    QColor ink = theme.colors.primary;
    // 0.8 of 255 is 204, or cc in hex. HexArgb writes it in front of the colour, the order Qt
    // style sheets read; the default name() would leave it out.
    ink.setAlphaF(0.8);
    text->setStyleSheet(
        QStringLiteral("color: %1; line-height: 140%;").arg(ink.name(QColor::HexArgb)));
    auto* skip =
        new core::ui::Button(QStringLiteral("Skip"), core::ui::ButtonVariant::secondary, card);
    skip->setButtonSize(core::ui::ButtonSize::compact);
    layout->addWidget(title);
    layout->addWidget(text);
    layout->addWidget(skip, 0, Qt::AlignRight);
    card->setFixedWidth(320);
    auto* toast = core::ui::Toast::show(
        this, card,
        core::ui::ToastOptions{.placement = core::ui::ToastPlacement::bottomLeft,
                               .duration = kHintDuration});
    // Skip only dismisses the toast. onClosed hangs on the toast's own signal, so the button needs
    // no call of its own to it.
    connect(skip, &QAbstractButton::clicked, toast, &core::ui::Toast::dismiss);
    connect(toast, &core::ui::Toast::dismissed, this, onClosed);
  });
}

}  // namespace lumra::inbox
