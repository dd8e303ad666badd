/*
 * Builds the chat page and ties its widgets to the state in `_wm`. Clicks in the header change
 * that state, and the subscriptions bring the changes back to the scheduled toggle, the panel
 * width and the drop overlay. A new dialog id replaces the chat and the panel, while the header
 * stays and is bound again. Paste and file drags are caught by an event filter on the whole
 * application, before the child widgets see them.
 */
#include "conversation/chat/chat_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextDocument>
#include <QVBoxLayout>

#include "conversation/chat/drop_overlay.h"
#include "conversation/chat/side_panel_button.h"
#include "conversation/panel/chat_panel_view.h"
#include "core/ui/painting.h"
#include "core/ui/raw_messenger_icon.h"
#include "core/ui/theme.h"
#include "core/utils/utils.h"

namespace lumra::conversation {

namespace {

constexpr int kMessengerIconSize = 12;
constexpr int kHeaderHeight = 44;

bool needsAddContactBadge(const QString& title) {
  return core::Utils::isPhoneNumber(title) || core::Utils::isEmail(title);
}

// The local files of a drag, in the order given; anything else is left out.
QStringList localFiles(const QMimeData* mime) {
  QStringList files;
  if (!mime) return files;
  for (const auto& url : mime->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile());
  return files;
}

// Other modifiers may be held too, so Ctrl+Shift+V also counts.
bool isPasteKey(const QKeyEvent& key) {
  return key.key() == Qt::Key_V && key.modifiers().testFlag(Qt::ControlModifier);
}

}  // namespace

ChatView::ChatView(ConversationServices& services,
                   std::shared_ptr<core::UnifiedDialogEntity> dialog, bool focusModeEnabled,
                   QWidget* parent)
    : inbox::ChatPane(parent), _services(services), _wm(services, std::move(dialog), focusModeEnabled) {
  setAcceptDrops(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  auto* column = new QWidget(this);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->setSpacing(0);
  columnLayout->addWidget(buildHeader());
  auto* divider = new QFrame(column);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette dividerPalette = divider->palette();
  dividerPalette.setColor(QPalette::Window, core::ui::appTheme().colors.border);
  divider->setPalette(dividerPalette);
  columnLayout->addWidget(divider);
  _body = new QWidget(column);
  auto* bodyLayout = new QVBoxLayout(_body);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  columnLayout->addWidget(_body, 1);
  row->addWidget(column, 1);

  _panelContainer = new QWidget(this);
  auto* panelLayout = new QVBoxLayout(_panelContainer);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  row->addWidget(_panelContainer);
  _panelWidth.setDuration(kPanelAnimationMs);
  connect(&_panelWidth, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& width) { _panelContainer->setFixedWidth(width.toInt()); });

  rebuildChat();
  // Made after the first chat, so it lies above it. It is in no layout; eventFilter gives it the
  // size of `_body`.
  _overlay = new DropOverlay(_body);
  _dragOverSubscription = _wm.dragOver().listen([this](bool over) { _overlay->setShown(over); });
  rebuildPanel();
  _sideBarSubscription = _wm.sideBarNotifier().listen([this](bool) { updatePanelWidth(); });
  _visibilitySubscription =
      _wm.visibility().shown().listen([this](bool) { updateScheduledToggle(); });
  bindDialog();
  bindSendLaterMessages();
  // Set directly, so a newly opened page has its panel at the final width without an animation.
  _panelContainer->setFixedWidth(
      _wm.sideBarNotifier().value() && !_wm.focusModeEnabled() ? kPanelWidth : 0);
  _sideButton->setFaded(_wm.focusModeEnabled());
  // Installed last, because the filter uses `_overlay` and `_wm`. Being on the application, it
  // also covers widgets that the chat and the panel create later.
  qApp->installEventFilter(this);
}

// The filter goes first, so that events sent during the teardown don't reach it. The chat and the
// panel are deleted by hand because QWidget would delete its children only after the members,
// `_wm` among them, are gone.
ChatView::~ChatView() {
  qApp->removeEventFilter(this);
  _panelWidth.stop();
  // The messenger's page and the panel may still read the visibility state while they go.
  delete _chat;
  delete _panel;
  _wm.dispose();
}

QWidget* ChatView::buildHeader() {
  auto* header = new QWidget(this);
  header->setFixedHeight(kHeaderHeight);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 0, 8, 0);
  row->setSpacing(6);
  _titleRow = new QWidget(header);
  auto* titleLayout = new QHBoxLayout(_titleRow);
  titleLayout->setContentsMargins(0, 0, 0, 0);
  titleLayout->setSpacing(6);
  _title = new QLabel(_titleRow);
  // By default a label guesses its format, and a title that looks like markup would be rendered as
  // such.
  _title->setTextFormat(Qt::PlainText);
  const auto& theme = core::ui::appTheme();
  _title->setFont(theme.typography.font(core::ui::TextSize::sm, QFont::Medium));
  QPalette palette = _title->palette();
  palette.setColor(QPalette::WindowText, theme.colors.mutedForeground);
  _title->setPalette(palette);
  // Ignoring the size hint lets the title take just the room that is left, so a long one can't
  // force the page wider.
  _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  titleLayout->addWidget(_title, 1);
  row->addWidget(_titleRow, 1);
  _scheduled = new ScheduledMessagesIcon(header);
  connect(_scheduled, &QAbstractButton::clicked, this,
          [this] { _wm.toggleShowSendLaterMessages(); });
  row->addWidget(_scheduled);
  _sideButton = new SidePanelButton(header);
  connect(_sideButton, &QAbstractButton::clicked, this, [this] { _wm.toggleSideBar(); });
  row->addWidget(_sideButton);
  return header;
}

QAbstractButton& ChatView::sidePanelButton() {
  return *_sideButton;
}

qreal ChatView::dropOverlayOpacity() const {
  return _overlay->opacity();
}

void ChatView::setDialog(std::shared_ptr<core::UnifiedDialogEntity> dialog,
                         bool focusModeEnabled) {
  // Compared before the update, which hands the new mode to `_wm`; afterwards the two would no
  // longer differ.
  const bool focusModeChanged = focusModeEnabled != _wm.focusModeEnabled();
  const bool idChanged = _wm.update(std::move(dialog), focusModeEnabled);
  // With the same id the chat and panel widgets stay, and with them whatever they hold. The header
  // is bound again in either case, as the dialog object itself may be another one.
  if (idChanged) {
    rebuildChat();
    rebuildPanel();
    bindSendLaterMessages();
  }
  bindDialog();
  if (focusModeChanged) {
    _sideButton->setFaded(focusModeEnabled);
    updatePanelWidth();
  }
}

void ChatView::bindDialog() {
  auto& dialog = *_wm.dialog();
  // The mark of the messenger leads the title row.
  auto* layout = static_cast<QHBoxLayout*>(_titleRow->layout());
  // On the first call item 0 is the title itself and must stay; on later calls it is the previous
  // icon. Deleting a widget also takes it out of the layout, so the new icon lands in front of the
  // title again.
  if (auto* old = layout->itemAt(0)->widget(); old != _title) delete old;
  layout->insertWidget(0, new core::ui::RawMessengerIcon(dialog.messengerId(), std::nullopt,
                                                         kMessengerIconSize, _titleRow));
  _dialogSubscription = dialog.addListener([this] { bindPrimaryInfo(); });
  bindPrimaryInfo();
}

// The dialog may have replaced its primary info when it notifies.
void ChatView::bindPrimaryInfo() {
  const auto& info = _wm.dialog()->primaryInfo();
  // Without an info the empty subscription takes the place of the old one, so the former info no
  // longer updates the title.
  _primaryInfoSubscription =
      info ? info->addListener([this] { updateTitle(); }) : core::Subscription();
  updateTitle();
}

void ChatView::updateTitle() {
  const auto& info = _wm.dialog()->primaryInfo();
  const QString title = info ? info->title().value_or(QString()) : QString();
  _title->setText(title);
  // A tooltip reads markup on its own; an empty one must stay empty to show none.
  _title->setToolTip(title.isEmpty() ? QString() : Qt::convertFromPlainText(title));
  const bool needsBadge = needsAddContactBadge(title);
  // An existing badge is kept when one such title follows another, so a pressed badge stays
  // hidden. Once a title needs none it is deleted, and the next title that needs one gets a fresh,
  // unpressed badge.
  if (needsBadge && !_badge) {
    _badge = new AddContactBadge([this] { _wm.addContact(); }, _titleRow);
    static_cast<QHBoxLayout*>(_titleRow->layout())->addWidget(_badge);
  } else if (!needsBadge && _badge) {
    delete std::exchange(_badge, nullptr);
  }
}

void ChatView::bindSendLaterMessages() {
  auto* holder = _wm.sendLaterMessagesNotifier();
  // The notifier may be null; the toggle is then hidden by the call below.
  _sendLaterSubscription =
      holder ? holder->listen([this](const auto&) { updateScheduledToggle(); }) : core::Subscription();
  updateScheduledToggle();
}

void ChatView::updateScheduledToggle() {
  auto* holder = _wm.sendLaterMessagesNotifier();
  // No notifier, no value and an empty list all end in a hidden toggle.
  const auto* messages = holder && holder->value() ? &*holder->value() : nullptr;
  if (!messages || messages->empty()) return _scheduled->hide();
  // One failed message is enough to mark the whole toggle: three messages with one failed give the
  // count 3 and the failed state.
  const bool failed =
      std::any_of(messages->begin(), messages->end(), [](const core::SendLaterMessageEntity& m) {
        return m.status == core::SendLaterMessageStatus::failed;
      });
  _scheduled->setState(_wm.visibility().value(), static_cast<int>(messages->size()), failed);
  _scheduled->show();
}

void ChatView::rebuildChat() {
  delete _chat;
  _chat = new UnifiedChatWidget(_services, *_wm.dialog(), true, &_wm.visibility(), _body);
  _body->layout()->addWidget(_chat);
  // A new child is stacked above its older siblings, so the overlay has to be raised again. It is
  // still null when the constructor makes the first chat.
  if (_overlay) _overlay->raise();
}

void ChatView::rebuildPanel() {
  delete _panel;
  _panel = new ChatPanelView(_services, _wm.dialog(), _panelContainer);
  // The minimum holds while the container is narrower, so during the animation the panel is
  // clipped instead of having its contents squeezed.
  _panel->setMinimumWidth(kPanelWidth);
  _panelContainer->layout()->addWidget(_panel);
}

// Focus mode closes the panel even when the side bar is switched on; the switch keeps its value,
// so the panel returns when focus mode ends.
void ChatView::updatePanelWidth() {
  const int target = _wm.sideBarNotifier().value() && !_wm.focusModeEnabled() ? kPanelWidth : 0;
  _panelWidth.stop();
  if (!isVisible()) return _panelContainer->setFixedWidth(target);
  // Starting from the current width lets a change of direction carry on smoothly: closed again at
  // 200 px, the panel runs from 200 to 0, not from 320.
  _panelWidth.setStartValue(_panelContainer->width());
  _panelWidth.setEndValue(target);
  _panelWidth.start();
}

bool ChatView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == _body) {
    _overlay->setGeometry(_body->rect());
    // The event is only observed here; `_body` must still get it to lay out the chat.
    return false;
  }
  auto* target = qobject_cast<QWidget*>(watched);
  // The filter sees the events of the whole application, including objects that are no widgets.
  // isAncestorOf stops at window borders, so a dialog opened from this page keeps its own paste
  // and drops.
  if (!target || (target != this && !isAncestorOf(target))) return false;
  return handlePaste(target, event) || handleDrag(target, event);
}

// Ctrl+V with media on the clipboard attaches it in a Telegram chat. Text fields claim the
// key through the shortcut override, so the page answers that too.
bool ChatView::handlePaste(QWidget*, QEvent* event) {
  const auto type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // The clipboard is asked last, so other keys never cause it to be read.
  if (!isPasteKey(*key) || !_wm.canAttachFiles() || !_wm.hasMediaClipboardData()) return false;
  // Accepting the override makes Qt send the key on as an ordinary press instead of running a
  // shortcut. The attaching waits for that press, so one keystroke attaches once.
  if (type == QEvent::ShortcutOverride) {
    key->accept();
    return true;
  }
  _wm.onPaste();
  return true;
}

// The whole page takes local files, whichever part of it they are over: a Telegram chat
// attaches them, any other refuses them, so that no field under the pointer types their
// addresses. Other drags, such as text, go on to the field under them.
bool ChatView::handleDrag(QWidget*, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (localFiles(drag->mimeData()).isEmpty()) return false;
      if (!_wm.canAttachFiles()) {
        drag->ignore();
        // Returning true after the refusal is what keeps the event from the field under the
        // pointer; false would let that field accept the drag.
        return true;
      }
      drag->acceptProposedAction();
      _wm.dragOver().set(true);
      return true;
    }
    case QEvent::DragLeave:
      // Moving from one child to another sends a leave to the first and then an enter to the
      // second, which sets the flag again. The leave is passed on so that the child can clear its
      // own drag state.
      _wm.dragOver().set(false);
      return false;
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      const auto files = localFiles(drop->mimeData());
      if (files.isEmpty()) return false;
      if (!_wm.canAttachFiles()) {
        drop->ignore();
        return true;
      }
      drop->acceptProposedAction();
      _wm.onFilesDropped(files);
      return true;
    }
    default:
      return false;
  }
}

void ChatView::paintEvent(QPaintEvent*) {
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  core::ui::paintSurface(painter, rect(), theme.radiusLg(), theme.colors.card,
                         theme.colors.border);
}

}  // namespace lumra::conversation
