/*
 * Shows one chat: a message area with a keyed list and overlays, and optionally an input area
 * below. The window model holds the state and this view mirrors it. onMessagesStateReady creates
 * the list and onMessagesStateGone removes it; in between, changes go through rebuild or
 * updateItems, which schedule updateList. That compares `_shown` with the loaded messages and
 * sends the list splices and revised keys, and the list calls buildRow for the keys it needs. As a
 * key stays the same when its content changes, bump must be called for the row to be built anew.
 */
#include "telegram/module/chat/telegram_chat_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>

#include "conversation/input/floating_bottom_chat_button.h"
#include "conversation/input/input_media_preview.h"
#include "conversation/input/message_suggestions_sliver_list.h"
#include "conversation/input/message_to_reply_tile.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/messages/unified_date_separator_chat_widget.h"
#include "conversation/messages/unified_new_messages_widget.h"
#include "conversation/messages/unified_replied_message_widget.h"
#include "conversation/scheduled_message/scheduled_messages_view.h"
#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/fire_and_forget.h"
#include "core/next_page_request.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/theme.h"
#include "core/ui/toast.h"
#include "telegram/module/dialogs/tg_dialogs_repository.h"
#include "telegram/module/message/telegram_message_widget.h"
#include "telegram/module/messages/preview_rich_text.h"

namespace lumra::telegram {

namespace {

using conversation::kScheduledKey;
using conversation::kSpacerKey;
using conversation::kSuggestionsKey;

// Used twice: as the margin under the floating buttons and as part of the spacer row's height.
constexpr int kBottomBarGap = 12;
constexpr int kRowGap = 12;

// A list freed by a log-out meanwhile ends the wait too, and `shown` asks it for no more.
QCoro::Task<> requestOlderPage(TelegramMessagesState* state,
                               QPointer<conversation::MessageListView> shown) {
  // With no state or no further page the task ends at once, without a request.
  if (!state || !state->nextPageKey()) co_return;
  // `state` is not touched after this call, since it can be freed during the wait. The list widget
  // can go as well, which is why it is held by a QPointer.
  auto request = core::requestNextPageAndWait(*state);
  if (co_await std::move(request) == core::PageRequestEnd::listGone && shown)
    shown->setHasOlderPage(false);
}

bool isEnter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

bool isMarkDoneKey(const QKeyEvent& event) {
  // On macOS Qt reports the Command key as ControlModifier.
  return event.key() == Qt::Key_E && event.modifiers() == Qt::ControlModifier;
}

// Reparenting hides a widget; one shown before is shown again.
void keepingShown(QWidget* widget, const std::function<void()>& reparent) {
  // isHidden, not isVisible: a widget in a window that is not on screen yet is invisible without
  // having been hidden, and must not be hidden by the move.
  const bool shown = !widget->isHidden();
  reparent();
  widget->setVisible(shown);
}

// A message's row, which follows the message's reactions while it is built.
class MessageRowWidget final : public QWidget {
 public:
  explicit MessageRowWidget(std::shared_ptr<TelegramMessageReactionsDependency> reactions)
      : _reactions(std::move(reactions)) {}
  // QWidget would delete the children only after this class's members are gone, so they are
  // deleted here while `_reactions` still holds its share.
  ~MessageRowWidget() override {
    // The message's widgets read the reactions to the end.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
  }

  TelegramMessageReactionsDependency& reactions() const { return *_reactions; }

 private:
  std::shared_ptr<TelegramMessageReactionsDependency> _reactions;
};

}  // namespace

TelegramChatView::TelegramChatView(TelegramChatServices services, std::int64_t chatId,
                                   bool showInput,
                                   conversation::SendLaterMessagesVisibilityState* visibility,
                                   QWidget* parent)
    : QWidget(parent),
      _services(services),
      _showInput(showInput),
      _contents(MessageContentServices::of(services.dialogs.sources(), services.logger,
                                           services.clock,
                                           services.conversation.messageRows.urlOpener)),
      _messageServices{.rows = services.conversation.messageRows,
                       .contents = _contents,
                       .sources = services.dialogs.sources(),
                       .messageOriginChannel = [&dialogs = services.dialogs](std::int64_t chatId)
                           -> QCoro::Task<std::optional<nlohmann::json>> {
                         try {
                           co_return co_await dialogs.getChat(chatId);
                         } catch (const std::exception&) {
                           // A chat that cannot be loaded counts as no channel, so the failure
                           // does not reach the row that asked.
                           co_return std::nullopt;
                         }
                       }} {
  _wm = std::make_unique<TelegramChatViewWm>(*this, services, chatId, visibility);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  _messageArea = new QWidget;
  auto* areaLayout = new QVBoxLayout(_messageArea);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_messageArea, 1);
  // The label, the spinner and the buttons stay out of the area's layout, which holds the list
  // alone; placeOverlays sets their geometry.
  _noMessages = new QLabel(kNoMessages, _messageArea);
  _noMessages->setAlignment(Qt::AlignCenter);
  QPalette muted = _noMessages->palette();
  muted.setColor(QPalette::WindowText, core::ui::appTheme().colors.mutedForeground);
  _noMessages->setPalette(muted);
  _noMessages->hide();
  _spinner = new core::ui::ProgressIndicator(24, _messageArea);
  _buttons = new QWidget(_messageArea);
  auto* buttons = new QVBoxLayout(_buttons);
  // The bottom margin is part of the size hint, so it lifts the buttons off the edge and also
  // counts in the spacer's height.
  buttons->setContentsMargins(0, 0, 0, kBottomBarGap);
  buttons->setSpacing(8);
  _markDone = new conversation::FloatingBottomChatButton(
      kMarkDone, [this] { _wm->onMarkRead(); }, false);
  _generate = new conversation::FloatingBottomChatButton(
      kGenerate, [this] { _wm->onGenerateSuggestionsPressed(); }, false);
  buttons->addWidget(_markDone, 0, Qt::AlignHCenter);
  buttons->addWidget(_generate, 0, Qt::AlignHCenter);
  _messageArea->installEventFilter(this);
  if (_showInput) buildInput(column);
  // The scheduled messages' row is in the header only while this is on, so a switch has to update
  // the items.
  _visibilitySubscription = _wm->visibility().shown().listen([this](bool) { updateItems(); });
  _scheduledSubscription = _wm->sendLaterMessages()->listen([this](const auto&) {
    bump(kScheduledKey);
    updateItems();
  });
  // Installed on the application, the filter sees the events of all its widgets, so eventFilter
  // must itself pick out those that concern this view.
  qApp->installEventFilter(this);
  // Started only once the widgets, listeners and filter are in place, so that what the model
  // reports from now on finds them. The rebuild then shows the state it begins with.
  _wm->initState();
  rebuild();
}

TelegramChatView::~TelegramChatView() {
  // The filter calls the model on key presses, so it goes before the model is disposed of.
  qApp->removeEventFilter(this);
  // The rows go first: they read the window model.
  deleteList();
  _wm->dispose();
  _popovers.close();
}

// Null when the view was made without an input, so callers check it or compare it first.
QPlainTextEdit* TelegramChatView::editor() const {
  return _input ? &_input->editor() : nullptr;
}

// Null both when there is no input area and while it is hidden because the chat cannot be written
// to.
QWidget* TelegramChatView::inputArea() const {
  return _inputArea && !_inputArea->isHidden() ? _inputArea : nullptr;
}

bool TelegramChatView::showsSpinner() const {
  return !_spinner->isHidden();
}

bool TelegramChatView::showsNoMessages() const {
  return !_noMessages->isHidden();
}

void TelegramChatView::buildInput(QVBoxLayout* column) {
  _inputArea = new QWidget;
  auto* layout = new QVBoxLayout(_inputArea);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* divider = new QWidget;
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette palette = divider->palette();
  palette.setColor(QPalette::Window, core::ui::appTheme().colors.border);
  divider->setPalette(palette);
  layout->addWidget(divider);
  // The two holders are lasting, empty slots. The reply tile and the attachment strip are deleted
  // and made anew inside them, and so keep their places above the field.
  _replyHolder = new QWidget;
  new QVBoxLayout(_replyHolder);
  _replyHolder->layout()->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_replyHolder);
  _attachmentHolder = new QWidget;
  new QVBoxLayout(_attachmentHolder);
  _attachmentHolder->layout()->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_attachmentHolder);
  // The send view is made first because the input widget takes it. Its state is set later, by
  // updateInputArea.
  _sendView = new conversation::SendView(
      [this] { core::fireAndForget(_wm->sendMessage(), "telegram send"); },
      [this] { core::fireAndForget(_wm->sendLaterMessage(), "telegram send later"); });
  auto& conversation = _services.conversation;
  _input = new conversation::NewMessageInputWidget(
      conversation.appSettings, conversation.spellCheck, true, _sendView,
      new conversation::AttachmentButton([this] { _wm->onAddAttachmentPressed(); }));
  layout->addWidget(_input);
  column->addWidget(_inputArea);
  editor()->installEventFilter(this);
  connect(editor(), &QPlainTextEdit::textChanged, this, [this] { _wm->onTextInputChanged(); });
}

void TelegramChatView::onMessagesStateReady() {
  _list = new conversation::MessageListView([this](const QString& key) { return buildRow(key); },
                                            _messageArea);
  _messageArea->layout()->addWidget(_list);
  // Over the rows in the viewport, not over the list as its siblings: a sibling lying over the
  // list keeps a scroll from copying what the viewport drew, and every frame paints all of it.
  for (QWidget* overlay : overlays())
    keepingShown(overlay, [this, overlay] { _list->addOverlay(overlay); });
  placeOverlays();
  // The loader looks up the state at each request instead of keeping a pointer to one that may be
  // gone by then.
  _list->setOlderPageLoader(
      [this]() -> QCoro::Task<> { return requestOlderPage(_wm->messagesState(), _list); });
  _messageChanges = _wm->messagesState()->listenToMessageChanges([this](std::int64_t id) {
    // A message without a row needs no bump: when its row is built, it reads the message's value
    // of that moment.
    if (!_rows.contains(id)) return;
    bump(messageKey(id));
    updateItems();
  });
  rebuild();
}

// The list goes first, and its rows with it. `_shown` and `_header` must then be emptied, as they
// mirror the list: left filled, they would make the next, empty list look up to date and its rows
// would not be inserted.
void TelegramChatView::onMessagesStateGone() {
  deleteList();
  _messageChanges.cancel();
  _rows.clear();
  _shown.clear();
  _header.clear();
}

std::array<QWidget*, 3> TelegramChatView::overlays() const {
  return {_buttons, _spinner, _noMessages};
}

void TelegramChatView::deleteList() {
  if (!_list) return;
  // The overlays live in the list's viewport and would be deleted with it, so they move back to
  // the message area first.
  for (QWidget* overlay : overlays())
    keepingShown(overlay, [this, overlay] { overlay->setParent(_messageArea); });
  // `_list` is null before the deletion starts, so an event filtered meanwhile finds no
  // half-destroyed list.
  delete std::exchange(_list, nullptr);
  placeOverlays();
}

void TelegramChatView::onMessagesChanged() {
  rebuild();
}

void TelegramChatView::onSuggestionsChanged() {
  // The row's key is fixed, so only a new revision tells the list that the suggestions differ.
  bump(kSuggestionsKey);
  rebuild();
}

void TelegramChatView::onChatLoaded() {
  // Every row shows the chat now.
  for (const auto& [id, row] : _rows) bump(messageKey(id));
  rebuild();
}

// The buttons are updated before the items because they may change the spacer's height and bump
// its row, which the list update then picks up. The overlays come last, when their contents and
// visibility are settled.
void TelegramChatView::rebuild() {
  updateInputArea();
  updateFloatingButtons();
  updateItems();
  placeOverlays();
}

void TelegramChatView::updateInputArea() {
  if (!_inputArea) return;
  // Hidden, not deleted, so the field keeps its text.
  _inputArea->setHidden(!_wm->canSendBasicMessages());
  _sendView->setState(_wm->canSend(), _wm->sendLaterMode());
  updateReplyTile();
  updateAttachmentStrip();
}

void TelegramChatView::updateReplyTile() {
  const auto& target = _wm->replyTarget();
  const auto id = target ? std::optional(target->messageId) : std::nullopt;
  // Decides whether the tile can stay, by message id alone. With a tile for message 7, target 7
  // keeps it, target 8 replaces it and no target removes it. Without a tile there is work only
  // when a target exists.
  if (_replyTile ? _shownReplyId == id : !id) return;
  _shownReplyId = id;
  delete _replyTile;
  _replyTile = nullptr;
  if (!target) return;
  auto* quote = new conversation::UnifiedRepliedMessageWidget(
      _services.conversation.messageRows, target->messageId, toRichText(target->span),
      target->sender.value_or(core::UndefinedMessageSender{}), nullptr, nullptr);
  // Clicks pass through the quote to the tile around it.
  quote->setAttribute(Qt::WA_TransparentForMouseEvents);
  _replyTile = new conversation::MessageToReplyTile(quote, [this] { _wm->onClearReplyMessage(); });
  _replyHolder->layout()->addWidget(_replyTile);
}

void TelegramChatView::updateAttachmentStrip() {
  auto items = _wm->attachments();
  // An unchanged strip is kept, since this runs at every rebuild, whatever the reason for it.
  if (_attachmentStrip && items == _shownAttachments) return;
  if (!_attachmentStrip && items.empty()) return;
  delete _attachmentStrip;
  _attachmentStrip = nullptr;
  // A copy is kept for the next comparison, because `items` itself is moved into the strip.
  _shownAttachments = items;
  if (items.empty()) return;
  _attachmentStrip = new conversation::InputMediaPreview(
      std::move(items),
      [this](const conversation::InputMediaItem& item) { _wm->onClearInputMedia(item); });
  _attachmentHolder->layout()->addWidget(_attachmentStrip);
}

void TelegramChatView::updateFloatingButtons() {
  auto* state = _wm->messagesState();
  // Suggestions can be generated only where the user may write, and only when none are loading or
  // present.
  const bool canGenerate = [&] {
    if (!state || !_wm->canSendBasicMessages()) return false;
    const auto& suggestions = state->suggestions();
    return !suggestions.isLoading() && (!suggestions.data() || suggestions.data()->empty());
  }();
  const bool markDone = _wm->unreadCount() != 0;
  _markDone->setVisible(markDone);
  _generate->setVisible(canGenerate);
  _buttons->setVisible(markDone || canGenerate);
  // From what will be shown: a chat opened again, its messages loaded, gets no later rebuild.
  const int height = _buttons->isHidden() ? 0 : _buttons->sizeHint().height();
  // The spacer keeps the newest message clear of the buttons, so it is rebuilt only when their
  // height changes. Hidden buttons count as 0.
  if (height != _spacerHeight) {
    _spacerHeight = height;
    bump(kSpacerKey);
  }
}

void TelegramChatView::updateItems() {
  auto* state = _wm->messagesState();
  _spinner->setVisible(!state || state->isLoading());
  // An empty first page with a next page key does not prove that the chat is empty, so the label
  // waits until there is no further page.
  _noMessages->setVisible(state && !state->isLoading() && state->items().empty() &&
                          !state->nextPageKey());
  if (!_list || !state) return;
  // At once: the list asks for pages by it, and one that has none must not ask.
  _list->setHasOlderPage(state->nextPageKey().has_value());
  // The splices wait for updateList. scrollToMessage runs it early when it is still pending.
  _listUpdate.schedule();
}

void TelegramChatView::updateList() {
  auto* state = _wm->messagesState();
  // Checked again because the list or the state may have gone between scheduling and running.
  if (!_list || !state) return;
  std::vector<conversation::MessageListSplice> splices;
  conversation::spliceItemsAt(0, _header, headerItems(), splices);
  // Only the messages between the shown ones that stay at either end change in the list: a
  // page or a new message costs its own rows, however many are loaded.
  const auto& messages = state->items();
  const int unread = _wm->unreadCount();
  // States are compared by pointer, so a message that changed in place still counts as the same
  // and is revised through bump. With A, B shown and A, B, C, D loaded, the head is 2 and the tail
  // 0: nothing is removed and two rows are inserted after B. With N, A, B loaded, the head is 0
  // and the tail 2, and only N is inserted.
  const auto ends = conversation::commonEnds(
      _shown, messages,
      [](const TelegramMessageStatePtr& shown, const TelegramMessageStatePtr& message) {
        return shown == message;
      });
  // Taken before replaceRows changes `_shown`, since the frame check below needs the earlier
  // count.
  const std::size_t shownCount = _shown.size();
  const std::size_t shownTo = shownCount - ends.tail;
  const std::size_t to = messages.size() - ends.tail;
  if (ends.head < shownTo || ends.head < to)
    splices.push_back({int(_header.size() + ends.head), int(shownTo - ends.head),
                       replaceRows(messages, ends.head, to, shownTo, unread)});
  // Rows that stay can still need another frame, because it depends on the older neighbour and the
  // unread count. When a page brings an older message of the same day, the row that was the oldest
  // loses its day separator.
  for (const std::size_t index :
       conversation::framesToCheck(ends, shownCount, messages.size(), _shownUnread, unread))
    reframe(messages, index, unread);
  _shownUnread = unread;
  // Taken after the header, the replaced rows and the frames had their turn, so that all bumps
  // reach the list in the same call as the splices.
  auto revised = _revisions.takeBumped();
  if (!splices.empty() || !revised.empty())
    _list->changeItems(std::move(splices), std::move(revised));
}

// The scheduled messages' row is asked for only when the user shows them and at least one is
// there; a value not yet present counts as none.
std::vector<conversation::MessageListItem> TelegramChatView::headerItems() const {
  const auto& scheduled = _wm->sendLaterMessages()->value();
  return conversation::leadingItems(_revisions,
                                    _wm->visibility().value() && scheduled && !scheduled->empty());
}

// Swaps the shown range from `from` to `shownTo` for the loaded range from `from` to `to`, in
// `_rows` and `_shown` alike, and returns the list items of the new range. `from` fits both
// because the messages before it are the same.
std::vector<conversation::MessageListItem> TelegramChatView::replaceRows(
    const std::vector<TelegramMessageStatePtr>& messages, std::size_t from, std::size_t to,
    std::size_t shownTo, int unread) {
  // The old rows are set aside, not dropped at once, so a message found again in the new range can
  // be compared with its earlier row. Those not found again are freed on return.
  std::unordered_map<std::int64_t, MessageRow> replaced;
  for (std::size_t i = from; i < shownTo; ++i)
    if (auto row = _rows.extract(_shown[i]->id()); !row.empty()) replaced.insert(std::move(row));
  std::vector<conversation::MessageListItem> items;
  items.reserve(to - from);
  std::vector<TelegramMessageStatePtr> shown;
  shown.reserve(to - from);
  for (std::size_t i = from; i < to; ++i) {
    const auto& message = messages[i];
    const auto id = message->id();
    MessageRow row{message, frameAt(messages, i, unread)};
    const QString key = messageKey(id);
    // A message that only moved within the range keeps its revision; another state or frame gives
    // it a new one. The bump precedes the item below, which is made from the key's current
    // revision.
    if (const auto before = replaced.find(id); before != replaced.end())
      if (before->second.state != message || !(before->second.frame == row.frame)) bump(key);
    items.push_back(_revisions.item(key));
    shown.push_back(message);
    _rows.insert_or_assign(id, std::move(row));
  }
  _shown.erase(_shown.begin() + std::ptrdiff_t(from), _shown.begin() + std::ptrdiff_t(shownTo));
  _shown.insert(_shown.begin() + std::ptrdiff_t(from), shown.begin(), shown.end());
  return items;
}

TelegramChatRowFrame TelegramChatView::frameAt(const std::vector<TelegramMessageStatePtr>& messages,
                                               std::size_t index, int unread) {
  const auto message = TelegramRowFacts::of(*messages[index]);
  // Messages run newest first, so the older neighbour is at the next index and the last message
  // has none.
  const auto older = index + 1 < messages.size()
                         ? std::optional(TelegramRowFacts::of(*messages[index + 1]))
                         : std::nullopt;
  return telegramChatRowFrame(message, older ? &*older : nullptr, index, unread);
}

void TelegramChatView::reframe(const std::vector<TelegramMessageStatePtr>& messages,
                               std::size_t index, int unread) {
  // The indices to check may lie outside the loaded messages; those are skipped.
  if (index >= messages.size()) return;
  const auto row = _rows.find(messages[index]->id());
  if (row == _rows.end()) return;
  const auto frame = frameAt(messages, index, unread);
  // An equal frame ends here without a bump, which spares the row a rebuild.
  if (frame == row->second.frame) return;
  row->second.frame = frame;
  bump(messageKey(row->first));
}

QWidget* TelegramChatView::buildRow(const QString& key) {
  auto* state = _wm->messagesState();
  if (key == kSpacerKey) {
    auto* spacer = new QWidget;
    // With buttons 60 high, their margin included, the spacer is 60 + 12 + 8 = 80; without buttons
    // it is 20.
    spacer->setFixedHeight(qMax(0, _spacerHeight) + kBottomBarGap + 8);
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    return spacer;
  }
  if (key == kSuggestionsKey) {
    const auto& suggestions = state->suggestions();
    auto* list = new conversation::MessageSuggestionsSliverList(
        suggestions.data().value_or(TelegramMessagesState::Suggestions{}),
        [this](const auto& suggestion) { _wm->onSuggestionPressed(suggestion); },
        suggestions.isLoading(), _wm->showSuggestionsImmediately());
    const bool shown =
        suggestions.isLoading() || (suggestions.data() && !suggestions.data()->empty());
    // An empty list is returned without the padding, which would otherwise leave a blank strip.
    if (!shown) return list;
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(20, 12, 20, 0);
    layout->addWidget(list);
    return padded;
  }
  if (key == kScheduledKey) {
    auto* padded = new QWidget;
    auto* layout = new QVBoxLayout(padded);
    layout->setContentsMargins(20, 12, 20, 0);
    layout->addWidget(
        new conversation::ScheduledMessagesView(_services.conversation, *_wm->sendLaterMessages()));
    return padded;
  }
  // "msg-42" looks up the row of message 42. A key whose row is gone gets an empty widget, so the
  // list always receives one.
  const auto it =
      key.startsWith(u"msg-") ? _rows.find(QStringView(key).sliced(4).toLongLong()) : _rows.end();
  return it == _rows.end() ? new QWidget : buildMessageRow(it->second);
}

QWidget* TelegramChatView::buildMessageRow(const MessageRow& row) {
  const auto& state = row.state;
  auto message = state->value();
  auto* widget = new MessageRowWidget(_wm->reactionsOf(message));
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The band replaces the gap above the row, but not the day separator: when both are due, the
  // band stands over the separator.
  if (row.frame.showNewMessages) {
    layout->addWidget(new conversation::UnifiedNewMessagesWidget);
  } else if (row.frame.showDateSeparator) {
    layout->addSpacing(kRowGap);
  }
  if (row.frame.showDateSeparator)
    layout->addWidget(new conversation::UnifiedDateSeparatorChatWidget(
        telegramMessageDate(state->date()), _services.conversation.datePatterns.shortDate));
  // The chat is read while the row is built, which is why onChatLoaded bumps all rows.
  layout->addWidget(new TelegramMessageWidget(
      _messageServices, std::move(message), _wm->chat(), _popovers, state->replyToState(),
      widget->reactions(),
      [this, state] {
        // The callback has its own copy of the state pointer, because `row` lies in `_rows` and
        // can be replaced while the widget lives.
        core::fireAndForget(_wm->onSelectedMessageToReply(state), "telegram reply");
      },
      row.frame.showProfileInfo));
  return widget;
}

void TelegramChatView::focusInput() {
  if (auto* field = editor()) field->setFocus(Qt::OtherFocusReason);
}

void TelegramChatView::scrollToNewest() {
  if (_list) _list->startScrollToNewest("telegram scroll");
}

QCoro::Task<bool> TelegramChatView::scrollToMessage(std::int64_t messageId) {
  // Without a list there is nothing to scroll, so the answer is false.
  if (!_list) co_return false;
  // The message may have come this turn.
  if (_listUpdate.pending()) _listUpdate.runNow();
  co_return co_await _list->scrollToItem(messageKey(messageId));
}

void TelegramChatView::showToast(const QString& text) {
  core::ui::Toast::showMessage(this, text, {}, {.duration = std::chrono::milliseconds(kToastMs)});
}

void TelegramChatView::keyPressEvent(QKeyEvent* event) {
  // A held key repeats its press events; ignoring the repeats lets one press act once.
  if (isEnter(*event) && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat()) {
    _wm->onEnterTap();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool TelegramChatView::eventFilter(QObject* watched, QEvent* event) {
  const auto type = event->type();
  // The viewport needs no filter of its own, as the application-wide one sees its moves. The event
  // is not consumed, so the widgets still handle it.
  if ((watched == _messageArea && type == QEvent::Resize) ||
      (_list && watched == _list->viewport() && type == QEvent::Move))
    placeOverlays();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  auto* target = qobject_cast<QWidget*>(watched);
  // Keys meant for widgets outside this view, such as another window's, pass untouched.
  if (!target || (target != this && !isAncestorOf(target))) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  // Cmd+E is the view's alone: the inbox's own binding of it must not run as well.
  if (isMarkDoneKey(*key)) {
    // Qt sends ShortcutOverride before the key press. Accepting it claims the key from shortcuts,
    // and acting only on the press keeps one keystroke from marking twice.
    if (type == QEvent::KeyPress) _wm->onMarkRead();
    key->accept();
    return true;
  }
  // Without a selection the field breaks the line itself.
  if (type == QEvent::KeyPress && watched == editor() && isEnter(*key) &&
      key->modifiers() == Qt::ShiftModifier && editor()->textCursor().hasSelection()) {
    _wm->addInputNewLine();
    return true;
  }
  return false;
}

void TelegramChatView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeOverlays();
}

// Rectangles are worked out in the message area's coordinates, from size hints since no layout
// sizes these widgets. With a list, the overlays are its viewport's children, so the list places
// them and is told which widget the rectangle refers to. In an area 600 wide, buttons 200 wide
// start at x = 200.
void TelegramChatView::placeOverlays() {
  const QSize area = _messageArea->size();
  const auto place = [this](QWidget* overlay, QRect inArea) {
    if (_list) {
      _list->placeOverlay(overlay, inArea, _messageArea);
    } else {
      overlay->setGeometry(inArea);
    }
    // Raised each time, so that rows added since do not cover it.
    overlay->raise();
  };
  const QSize buttons = _buttons->sizeHint();
  place(_buttons, {(area.width() - buttons.width()) / 2, area.height() - buttons.height(),
                   buttons.width(), buttons.height()});
  // The cast gives both elements the one type that a braced list in a range-for needs.
  for (QWidget* centred : {_spinner, static_cast<QWidget*>(_noMessages)}) {
    const QSize size = centred->sizeHint();
    place(centred, {(area.width() - size.width()) / 2, (area.height() - size.height()) / 2,
                    size.width(), size.height()});
  }
}

}  // namespace lumra::telegram
