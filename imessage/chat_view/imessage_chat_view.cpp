/*
 * Turns the window model's state into widgets and sends clicks and keys back to it. The window
 * model calls in when its state is ready or has changed; `rebuild` then refreshes the send view,
 * the reply preview and the floating buttons, and gives the message list just the rows that
 * differ. The list asks for rows by key, and chat rows are built from `_items`. `_shown`,
 * `_items`, `_header` and `_revisions` together record what the list was last given, so they have
 * to change along with it. Until the list exists, updates to its rows and overlays return early.
 */
#include "imessage/chat_view/imessage_chat_view.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "conversation/input/floating_bottom_chat_button.h"
#include "conversation/input/message_suggestions_sliver_list.h"
#include "conversation/input/message_to_reply_tile.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/unified_date_separator_chat_widget.h"
#include "conversation/messages/unified_new_messages_widget.h"
#include "conversation/messages/unified_sending_message_widget.h"
#include "conversation/scheduled_message/scheduled_messages_view.h"
#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/fire_and_forget.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/theme.h"
#include "core/ui/toast.h"
#include "imessage/chat_view/imessage_dialogs_access.h"
#include "imessage/chat_view/imessage_message_widget.h"
#include "imessage/chat_view/imessage_replied_message.h"

namespace lumra::imessage {

namespace {

using conversation::kScheduledKey;
using conversation::kSpacerKey;
using conversation::kSuggestionsKey;

// The prefix keeps the kinds of item apart, so a message guid can't collide with a temporary id. A
// sending item and an unsent one with the same id share one "t:" key: a send that fails stays the
// same row with new content. The label's key is fixed, which relies on there being one label at a
// time.
QString keyOf(const ChatItemState& item) {
  return std::visit(
      [](const auto& value) -> QString {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, MessageChatItem>)
          return IMessageChatView::messageKey(value.message->guid);
        else if constexpr (std::is_same_v<T, DateSeparatorChatItem>)
          return QStringLiteral("d:") + value.date.toString(Qt::ISODateWithMs);
        else if constexpr (std::is_same_v<T, NewMessagesLabelChatItem>)
          return QStringLiteral("new");
        else
          return QStringLiteral("t:") + value.id.value();
      },
      item);
}

// A coroutine copies its parameters into its frame, so once suspended it needs nothing from the
// lambda that started it. A coroutine lambda would read its captures through the lambda object
// instead.
QCoro::Task<> loadOlderPage(IMessageChatViewWm* wm) {
  co_await wm->loadOlderPage();
}

bool isEnter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

}  // namespace

IMessageChatView::IMessageChatView(IMessageChatServices services, IMessageObjectId dialogId,
                                   bool showInput,
                                   conversation::SendLaterMessagesVisibilityState* visibility,
                                   QWidget* parent)
    : QWidget(parent), _services(services), _showInput(showInput) {
  // Made before the widgets, since `buildInput` and both subscriptions below already read it.
  _wm = std::make_unique<IMessageChatViewWm>(*this, services, std::move(dialogId), visibility);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _stack = new QStackedLayout;
  auto* indicatorPage = new QWidget;
  auto* indicatorLayout = new QVBoxLayout(indicatorPage);
  indicatorLayout->addWidget(new core::ui::ProgressIndicator(24), 0, Qt::AlignCenter);
  _stack->addWidget(indicatorPage);
  column->addLayout(_stack, 1);
  if (_showInput) buildInput(column);
  // Visibility decides whether the header has the scheduled row at all. Before the list exists
  // `updateItems` returns without taking the bump, which then waits in `_revisions`.
  _visibilitySubscription = _wm->visibility().shown().listen([this](bool) {
    bump(kScheduledKey);
    updateItems();
  });
  _scheduledSubscription = _wm->sendLaterMessages()->listen([this](const auto&) {
    bump(kScheduledKey);
    updateItems();
  });
  // Last, so that a call it makes back into the view finds the stack, the input and the
  // subscriptions in place.
  _wm->initState();
}

// The window model is disposed of while the widgets still exist. Members then go in reverse order
// of declaration, `_wm` first, and QWidget's destructor deletes the child widgets after that, so a
// child's destructor must not call into the window model.
IMessageChatView::~IMessageChatView() {
  _wm->dispose();
  _popovers.close();
}

QPlainTextEdit* IMessageChatView::editor() const {
  return _input ? &_input->editor() : nullptr;
}

// The indicator page was added to the stack first, so it has index 0 and is current until
// `onMessagesStateReady` switches to the message area.
bool IMessageChatView::showsIndicator() const {
  return _stack->currentIndex() == 0;
}

// `isVisible` also needs every ancestor to be shown, so this answers false while the window is
// hidden, even if a message is being focused.
bool IMessageChatView::showsFocusIndicator() const {
  return _focusIndicator && _focusIndicator->isVisible();
}

// Runs only when the view was asked to show an input. Otherwise `_replyHolder`, `_sendView` and
// `_input` stay null, which is why their users check for null.
void IMessageChatView::buildInput(QVBoxLayout* column) {
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  // A plain QWidget paints its palette's window colour only with this set; without it the line
  // would not show.
  divider->setAutoFillBackground(true);
  QPalette palette = divider->palette();
  palette.setColor(QPalette::Window, core::ui::appTheme().colors.border);
  divider->setPalette(palette);
  column->addWidget(divider);
  _replyHolder = new QWidget;
  auto* replyLayout = new QVBoxLayout(_replyHolder);
  replyLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_replyHolder);
  _sendView = new conversation::SendView(
      [this] { core::fireAndForget(_wm->sendMessage(), "imessage send"); },
      [this] { core::fireAndForget(_wm->sendLaterMessage(), "imessage send later"); });
  auto& conversation = _services.conversation;
  _input = new conversation::NewMessageInputWidget(conversation.appSettings,
                                                   conversation.spellCheck, true, _sendView);
  column->addWidget(_input);
  // The filter sees keys before the editor does, which lets Shift+Enter be taken over.
  editor()->installEventFilter(this);
  connect(editor(), &QPlainTextEdit::textChanged, this, [this] { _wm->onTextInputChanged(); });
  // The constructor doesn't call `rebuild`, so the send view gets its first state here.
  updateSendView();
}

QWidget* IMessageChatView::buildMessageArea() {
  auto* area = new QWidget;
  auto* layout = new QVBoxLayout(area);
  layout->setContentsMargins(0, 0, 0, 0);
  _list =
      new conversation::MessageListView([this](const QString& key) { return buildRow(key); }, area);
  layout->addWidget(_list);
  _list->setOlderPageLoader([this]() -> QCoro::Task<> { return loadOlderPage(_wm.get()); });
  _buttons = new QWidget;
  auto* buttons = new QVBoxLayout(_buttons);
  // The bottom margin counts in the size hint, so the gap under the buttons is part of both the
  // overlay's height and the spacer row's.
  buttons->setContentsMargins(0, 0, 0, 8);
  buttons->setSpacing(6);
  _markDone = new conversation::FloatingBottomChatButton(
      kMarkDone, [this] { core::fireAndForget(_wm->onMarkRead(), "imessage mark done"); }, false);
  _generate = new conversation::FloatingBottomChatButton(
      kGenerate, [this] { _wm->onGenerateSuggestionsPressed(); }, false);
  buttons->addWidget(_markDone, 0, Qt::AlignHCenter);
  buttons->addWidget(_generate, 0, Qt::AlignHCenter);
  _list->addOverlay(_buttons);
  _focusIndicator = new core::ui::ProgressIndicator(24);
  _focusIndicator->hide();
  _list->addOverlay(_focusIndicator);
  area->installEventFilter(this);
  _list->viewport()->installEventFilter(this);
  return area;
}

// Needs the window model's chat messages state to exist, since `rebuild` reads it once there is a
// list. Meant to run once per view: another call would add a second message area to the stack.
void IMessageChatView::onMessagesStateReady() {
  _messageArea = buildMessageArea();
  _stack->addWidget(_messageArea);
  _stack->setCurrentWidget(_messageArea);
  rebuild();
}

// Suggestions are read from the state when their row is built and are not among the compared
// items, so their row has to be bumped by hand.
void IMessageChatView::onChatMessagesStateChanged() {
  bump(kSuggestionsKey);
  rebuild();
}

// The order matters: `updateFloatingButtons` may bump the spacer, which `updateItems` then passes
// to the list, and `placeOverlays` measures the buttons after their visibility is settled.
void IMessageChatView::rebuild() {
  updateSendView();
  updateReplyPreview();
  if (!_list) return;
  updateFloatingButtons();
  _focusIndicator->setVisible(_wm->isFocusingMessage());
  updateItems();
  placeOverlays();
}

void IMessageChatView::updateSendView() {
  if (_sendView) _sendView->setState(_wm->hasText(), _wm->sendLaterMode());
}

void IMessageChatView::updateReplyPreview() {
  // Compares pointers, not content, so a rebuild with the same reply leaves the tile as it is.
  if (!_replyHolder || _shownReply == _wm->replyTo()) return;
  _shownReply = _wm->replyTo();
  delete _replyPreview;
  _replyPreview = nullptr;
  if (!_shownReply) return;
  auto* quote =
      new IMessageRepliedMessage(_services.conversation.messageRows, *_shownReply, _wm->dialogId());
  _replyPreview =
      new conversation::MessageToReplyTile(quote, [this] { _wm->onClearReplyMessage(); });
  _replyHolder->layout()->addWidget(_replyPreview);
}

void IMessageChatView::updateFloatingButtons() {
  auto* state = _wm->chatMessagesState();
  const auto& suggestions = state->messagesSuggestions();
  // Generating is offered when nothing is loading and there is no result yet or an empty one.
  const bool canGenerate =
      !suggestions.isLoading() && (!suggestions.data() || suggestions.data()->empty());
  _markDone->setVisible(!state->isDone());
  _generate->setVisible(canGenerate);
  _buttons->setVisible(!state->isDone() || canGenerate);
  // From what will be shown: a chat opened again, its messages loaded, gets no later rebuild.
  const int height = _buttons->isHidden() ? 0 : _buttons->sizeHint().height();
  // `_spacerHeight` starts at -1, so the first call bumps the spacer even when the height is 0.
  if (height != _spacerHeight) {
    _spacerHeight = height;
    bump(kSpacerKey);
  }
}

void IMessageChatView::updateItems() {
  auto* state = _wm->chatMessagesState();
  if (!_list || !state) return;
  // First: a page asked for now may change the items, and the change below starts from them.
  _list->setHasOlderPage(state->nextPageKey().has_value());
  std::vector<conversation::MessageListSplice> splices;
  conversation::spliceItemsAt(0, _header, headerItems(), splices);
  // Only the items between the shown ones that stay at either end change in the list.
  const auto& items = state->items();
  // With c, b, a shown and d, c, b, a now, head is 0 and tail 3, so shownTo is 0 and to is 1: one
  // row goes in and none comes out. If only b changed, head and tail are 1 and both ends are 2:
  // one row replaces one.
  const auto [head, tail] = conversation::commonEnds(_shown, items, std::equal_to<>());
  const std::size_t shownTo = _shown.size() - tail;
  const std::size_t to = items.size() - tail;
  // Chat items come after the leading rows, so their place in the list is offset by the header's
  // size. Equal lists meet neither condition and add no splice.
  if (head < shownTo || head < to)
    splices.push_back(
        {int(_header.size() + head), int(shownTo - head), replaceRows(items, head, to, shownTo)});
  // Taken after `replaceRows`, which bumps the keys whose content changed. Bumps alone are enough
  // to call the list, as when only reactions changed.
  auto revised = _revisions.takeBumped();
  if (!splices.empty() || !revised.empty())
    _list->changeItems(std::move(splices), std::move(revised));
}

// The scheduled row needs all three: visibility switched on, messages loaded, and at least one of
// them.
std::vector<conversation::MessageListItem> IMessageChatView::headerItems() const {
  const auto& scheduled = _wm->sendLaterMessages()->value();
  return conversation::leadingItems(_revisions,
                                    _wm->visibility().value() && scheduled && !scheduled->empty());
}

std::vector<conversation::MessageListItem> IMessageChatView::replaceRows(
    const std::vector<ChatItemState>& items, std::size_t from, std::size_t to,
    std::size_t shownTo) {
  // The old items are all taken out before the new ones go in. Done in one pass, an item that
  // moved within the range could have its new entry erased under the same key.
  QHash<QString, ChatItemState> replaced;
  for (std::size_t i = from; i < shownTo; ++i) {
    const QString key = keyOf(_shown[i]);
    if (const auto it = _items.find(key); it != _items.end()) {
      replaced.insert(key, std::move(*it));
      _items.erase(it);
    }
  }
  std::vector<conversation::MessageListItem> inserted;
  inserted.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) {
    const QString key = keyOf(items[i]);
    // The same key with different content, such as a sending item that became unsent, gets a new
    // revision. The bump comes before `_revisions.item`, so the returned row already carries it.
    if (const auto it = replaced.constFind(key); it != replaced.constEnd() && !(*it == items[i]))
      bump(key);
    _items.insert(key, items[i]);
    inserted.push_back(_revisions.item(key));
  }
  // Only now, because the first loop still reads the old items by their old indices. Afterwards
  // `_shown` equals `items`, which the next comparison starts from.
  _shown.erase(_shown.begin() + std::ptrdiff_t(from), _shown.begin() + std::ptrdiff_t(shownTo));
  _shown.insert(_shown.begin() + std::ptrdiff_t(from), items.begin() + std::ptrdiff_t(from),
                items.begin() + std::ptrdiff_t(to));
  return inserted;
}

// Reads the current state at the time the list asks, so a row built late still shows the latest
// content. It expects the chat messages state to exist.
QWidget* IMessageChatView::buildRow(const QString& key) {
  auto* state = _wm->chatMessagesState();
  if (key == kSpacerKey) {
    auto* spacer = new QWidget;
    spacer->setFixedHeight(qMax(0, _spacerHeight));
    // Mouse events pass through the empty row to what lies beneath it.
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    return spacer;
  }
  if (key == kSuggestionsKey) {
    const auto& suggestions = state->messagesSuggestions();
    return new conversation::MessageSuggestionsSliverList(
        suggestions.data().value_or(IMessageChatMessagesState::Suggestions{}),
        [this](const auto& suggestion) { _wm->onSuggestionPressed(suggestion); },
        suggestions.isLoading(), _wm->showSuggestionsImmediately());
  }
  if (key == kScheduledKey)
    return new conversation::ScheduledMessagesView(_services.conversation,
                                                   *_wm->sendLaterMessages());
  const auto it = _items.constFind(key);
  // A key without an item gets an empty widget, so the caller never receives null.
  return it == _items.constEnd() ? new QWidget : buildItemRow(*it, key);
}

// Messages come last because `std::get` throws for any other kind: a new kind of item needs its
// own branch above it.
QWidget* IMessageChatView::buildItemRow(const ChatItemState& item, const QString& key) {
  auto& rows = _services.conversation.messageRows;
  const auto& dialogId = _wm->dialogId();
  const auto quote = [&](const std::shared_ptr<const MessageModel>& message) -> QWidget* {
    return message ? new IMessageRepliedMessage(rows, *message, dialogId) : nullptr;
  };
  if (const auto* separator = std::get_if<DateSeparatorChatItem>(&item))
    return new conversation::UnifiedDateSeparatorChatWidget(
        separator->date, _services.conversation.datePatterns.shortDate);
  if (std::holds_alternative<NewMessagesLabelChatItem>(item))
    return new conversation::UnifiedNewMessagesWidget;
  if (const auto* unsent = std::get_if<UnsentMessageChatItem>(&item)) {
    // Copied, since `item` refers to an entry of `_items` that may be replaced before a button is
    // pressed.
    const auto id = unsent->id;
    return new conversation::UnifiedUnsentMessageWidget(
        rows, {unsent->text, unsent->showProfileInfo, unsent->date, quote(unsent->replyToMessage)},
        [this, id] { core::fireAndForget(_wm->onRetryUnsentMessage(id), "imessage retry"); },
        [this, id] { core::fireAndForget(_wm->onRemoveUnsentMessage(id), "imessage delete"); });
  }
  if (const auto* sending = std::get_if<SendingMessageChatItem>(&item))
    return new conversation::UnifiedSendingMessageWidget(
        rows,
        {sending->text, sending->showProfileInfo, sending->date, quote(sending->replyToMessage)});
  const auto& chatItem = std::get<MessageChatItem>(item);
  const auto& message = chatItem.message;
  // A message stored with an error looks like an unsent one, but gets no retry or delete callback:
  // those take a temporary id, which it doesn't have.
  if (message->error != 0)
    return new conversation::UnifiedUnsentMessageWidget(
        rows, {message->universalText().value_or(QString()), chatItem.showProfileInfo,
               chatItem.date(), quote(message->threadOriginatorMessage.value)});
  return new IMessageMessageWidget(
      rows, _popovers, _services.dialogs,
      IMessageMessageWidget::Config{
          .item = chatItem,
          .reactions = _wm->chatMessagesState()->reactions()[message->guid],
          .isGroup = _wm->isGroup(),
          .onReply = [this, message] { _wm->onSelectedMessageToReply(message); },
          .onReactionsChanged =
              [this, key] {
                // Reactions are kept outside the chat item, so the comparison finds the item
                // unchanged; without the bump the row would keep its old reactions.
                bump(key);
                updateItems();
              },
      });
}

void IMessageChatView::focusInput() {
  if (auto* field = editor()) field->setFocus(Qt::OtherFocusReason);
}

void IMessageChatView::scrollToNewest() {
  if (_list) _list->startScrollToNewest("imessage scroll");
}

// The guid is taken by value so that the coroutine has its own copy after the caller's string is
// gone. Answers false while there is no list.
QCoro::Task<bool> IMessageChatView::scrollToMessage(QString guid) {
  if (!_list) co_return false;
  co_return co_await _list->scrollToItem(messageKey(guid));
}

void IMessageChatView::showToast(const QString& text) {
  core::ui::Toast::showMessage(this, text, {}, {.duration = std::chrono::milliseconds(kToastMs)});
}

// Keys arrive here when the view has the focus or a focused child ignored them. Auto-repeat is
// left out so that holding Enter acts once.
void IMessageChatView::keyPressEvent(QKeyEvent* event) {
  if (isEnter(*event) && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
    _wm->onEnterTap();
    return;
  }
  // On macOS Qt reports the Command key as `ControlModifier`, so this is Cmd+E there and Ctrl+E on
  // other platforms.
  if (event->key() == Qt::Key_E && event->modifiers() == Qt::ControlModifier) {
    core::fireAndForget(_wm->onMarkRead(), "imessage mark done");
    return;
  }
  QWidget::keyPressEvent(event);
}

bool IMessageChatView::eventFilter(QObject* watched, QEvent* event) {
  // Only repositions the overlays; the event still goes on to its widget. While `buildMessageArea`
  // runs, `_messageArea` is null and `placeOverlays` returns.
  if ((watched == _messageArea && event->type() == QEvent::Resize) ||
      (_list && watched == _list->viewport() && event->type() == QEvent::Move))
    placeOverlays();
  if (watched == editor() && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (isEnter(*key) && key->modifiers() == Qt::ShiftModifier) {
      _wm->addInputNewLine();
      // Swallows the key, or the editor would handle it too, after the window model has added the
      // line break.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void IMessageChatView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
}

// Both rectangles are in the message area's coordinates. An area of 600 by 400 with buttons of 200
// by 74 puts them at x = (600 - 200) / 2 = 200 and y = 400 - 74 = 326; the indicator is centred
// both ways.
void IMessageChatView::placeOverlays() {
  if (!_messageArea) return;
  const QSize area = _messageArea->size();
  const QSize buttons = _buttons->sizeHint();
  _list->placeOverlay(_buttons,
                      {(area.width() - buttons.width()) / 2, area.height() - buttons.height(),
                       buttons.width(), buttons.height()},
                      _messageArea);
  const QSize indicator = _focusIndicator->sizeHint();
  _list->placeOverlay(
      _focusIndicator,
      {(area.width() - indicator.width()) / 2, (area.height() - indicator.height()) / 2,
       indicator.width(), indicator.height()},
      _messageArea);
}

}  // namespace lumra::imessage
