/*
 * Lays out one chat and keeps its list in step with the state behind WhatsappChatViewWm. Changes
 * bump the keys of the rows they touch and schedule updateList, which compares what the list was
 * last given with what holds now and hands it splices and revised keys. The list builds rows by
 * key through buildRow, which looks messages up in `_shown` and `_header`, so both are brought up
 * to date before the list hears of a change. Index 0 is at the bottom: header rows, messages from
 * newest to oldest, then the top row.
 */
#include "whatsapp/chat/whatsapp_chat_view.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>
#include <utility>

#include "conversation/input/floating_bottom_chat_button.h"
#include "conversation/input/message_suggestions_sliver_list.h"
#include "conversation/input/message_to_reply_tile.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/scheduled_message/scheduled_messages_view.h"
#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/next_page_request.h"
#include "core/ui/button.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/text_style.h"
#include "whatsapp/chat/whatsapp_replied_message_widget.h"

namespace lumra::whatsapp {

namespace {

using conversation::kScheduledKey;
using conversation::kSpacerKey;
using conversation::kSuggestionsKey;

// The space above the oldest message, with the loading state in it when there is one.
const QString kTopKey = QStringLiteral("#top");

// Space below the floating buttons, between them, and above the oldest message.
constexpr int kFloatingBottom = 12;
constexpr int kFloatingGap = 8;
constexpr int kTopSpace = 20;

QWidget* spacer(int height) {
  auto* space = new QWidget;
  space->setFixedHeight(height);
  return space;
}

// Asks the list for its next older page and waits until it is in; a failed page fails. A list
// disposed by a log-out meanwhile ends the wait quietly, and `shown` asks it for no more.
QCoro::Task<> loadOlderPage(WaChatMessagesState& messages,
                            QPointer<conversation::MessageListView> shown) {
  auto request = core::requestNextPageAndWait(messages);
  const auto end = co_await std::move(request);
  // The list widget may have been deleted during the wait, which leaves the QPointer null.
  if (end == core::PageRequestEnd::listGone && shown) shown->setHasOlderPage(false);
  if (end == core::PageRequestEnd::failed)
    throw core::StateError("A page of messages failed to load");
}

bool isEnter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

}  // namespace

// `_wm` is initialized first, as `_rows` reads the chat id and the dialog type from it, so the
// order of the members in the class matters. A chat that is not loaded throws there, before a
// child widget exists.
WhatsappChatView::WhatsappChatView(WhatsappChatServices& services, WidModel chatId, bool showInput,
                                   conversation::SendLaterMessagesVisibilityState* visibility,
                                   QWidget* parent)
    : QWidget(parent),
      _wm(std::make_unique<WhatsappChatViewWm>(services, std::move(chatId), visibility)),
      _showInput(showInput),
      _rows{.services = services.conversation.messageRows,
            .popovers = _popovers,
            .dialogId = _wm->chatId(),
            .isGroup = _wm->dialog().dialogType() == core::DialogType::group,
            .shortDatePattern = services.conversation.datePatterns.shortDate,
            .onReply =
                [this](MessageModelStatePtr state) {
                  _wm->onSelectedMessageToReply(std::move(state));
                },
            .changeReaction =
                [this](MessageId id, QString emoji) {
                  _wm->changeReaction(std::move(id), std::move(emoji));
                },
            .participantOf =
                [this](const ReactionModel& reaction) {
                  return _wm->getParticipantByReaction(reaction);
                }} {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  _area = new QWidget(this);
  auto* areaLayout = new QVBoxLayout(_area);
  areaLayout->setContentsMargins(0, 0, 0, 0);
  _list = new conversation::MessageListView([this](const QString& key) { return buildRow(key); },
                                            _area);
  areaLayout->addWidget(_list);
  _list->setOlderPageLoader([this] { return loadOlderPage(_wm->messagesState(), _list); });
  // The area can change height while the view keeps its own, for instance when the reply preview
  // appears, and the floating buttons have to follow.
  _area->installEventFilter(this);

  // A child of the area but not in its layout, so that it lies over the list; placeFloatingButtons
  // sets its geometry by hand.
  _floating = new QWidget(_area);
  auto* floating = new QVBoxLayout(_floating);
  floating->setContentsMargins(0, 0, 0, 0);
  floating->setSpacing(kFloatingGap);
  _markDone = new conversation::FloatingBottomChatButton(
      kMarkDone, [this] { core::fireAndForget(_wm->onMarkRead(), "marking a WhatsApp chat done"); },
      false, _floating);
  _generate = new conversation::FloatingBottomChatButton(
      kGenerate, [this] { _wm->onGenerateSuggestionsPressed(); }, false, _floating);
  floating->addWidget(_markDone, 0, Qt::AlignHCenter);
  floating->addWidget(_generate, 0, Qt::AlignHCenter);
  layout->addWidget(_area, 1);

  if (_showInput) {
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    // The slot holds the preview's place between the divider and the input, while updateReplyTile
    // puts tiles in and takes them out.
    _replySlot = new QWidget(this);
    new QVBoxLayout(_replySlot);
    _replySlot->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_replySlot);
    _sendSlot = new QWidget;
    new QHBoxLayout(_sendSlot);
    _sendSlot->layout()->setContentsMargins(0, 0, 0, 0);
    auto& conversation = services.conversation;
    _input = new conversation::NewMessageInputWidget(
        conversation.appSettings, conversation.spellCheck, true, _sendSlot, nullptr, false, this);
    // The filter sees a key before the editor does, which lets Shift+Enter and Ctrl+E be handled
    // here and kept from it.
    _input->editor().installEventFilter(this);
    layout->addWidget(_input);
  }

  auto& messages = _wm->messagesState();
  _messagesSubscription = messages.listen([this, &messages] {
    // At once: the list asks for pages by it, and one that has none must not ask.
    _list->setHasOlderPage(messages.nextPageKey().has_value() && !messages.error());
    _listUpdate.schedule();
  });
  // The suggestions row shows the new data, and updateControls decides anew on the generate button
  // and schedules the list update.
  _suggestionsSubscription = messages.suggestions().addListener([this] {
    bump(kSuggestionsKey);
    updateControls();
  });
  _scheduledSubscription = _wm->sendLaterMessagesNotifier()->listen([this](const auto&) {
    bump(kScheduledKey);
    _listUpdate.schedule();
  });
  _visibilitySubscription = _wm->sendLaterMessagesVisibilityState().shown().listen([this](bool) {
    bump(kScheduledKey);
    _listUpdate.schedule();
  });
  _changesSubscription = _wm->changes().addListener([this] { updateControls(); });
  _list->setHasOlderPage(messages.nextPageKey().has_value() && !messages.error());
  // The subscriptions are in place before initState, which may reset the messages and ask for a
  // page, so changes from that are heard. The controls follow it because it also reads the unread
  // count.
  _wm->initState(*this, _input ? &_input->editor() : nullptr, *_list);
  updateControls();
}

WhatsappChatView::~WhatsappChatView() {
  // Comes first because it stores the editor's text as a draft: the input is still alive here and
  // goes only in QWidget's destructor, after `_wm` itself.
  _wm->dispose();
  // The rows and the reply preview go while the popover controller and the logic they call
  // still live.
  delete _area;
  delete _replySlot;
}

// Returns true when the key was used up. `fromInput` tells the editor's filter from the view's own
// key event: a plain Enter seen by the filter is declined here and acted on when it arrives at the
// view.
bool WhatsappChatView::handleKey(QKeyEvent& event, bool fromInput) {
  // Enter on the number pad carries the keypad modifier, which would otherwise make a plain Enter
  // look modified.
  const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (isEnter(event) && modifiers == Qt::ShiftModifier) {
    if (!_showInput) return false;
    _wm->addInputNewLine();
    return true;
  }
  // Placed after the line break, so holding Shift+Enter keeps adding lines, while a held Enter or
  // Ctrl+E acts once instead of sending or marking repeatedly.
  if (event.isAutoRepeat()) return false;
  if (isEnter(event) && modifiers == Qt::NoModifier && !fromInput) {
    _wm->onEnterTap();
    return true;
  }
  if (event.key() == Qt::Key_E && modifiers == Qt::ControlModifier) {
    core::fireAndForget(_wm->onMarkRead(), "marking a WhatsApp chat done");
    return true;
  }
  return false;
}

void WhatsappChatView::keyPressEvent(QKeyEvent* event) {
  if (handleKey(*event, false)) return event->accept();
  QWidget::keyPressEvent(event);
}

bool WhatsappChatView::eventFilter(QObject* watched, QEvent* event) {
  // No return here: the area still has to process its own resize.
  if (watched == _area && event->type() == QEvent::Resize) placeFloatingButtons();
  // A plain Enter leaves the input on its own and reaches keyPressEvent.
  if (_input && watched == &_input->editor() && event->type() == QEvent::KeyPress)
    return handleKey(*static_cast<QKeyEvent*>(event), true);
  return QWidget::eventFilter(watched, event);
}

void WhatsappChatView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFloatingButtons();
}

int WhatsappChatView::floatingHeight() const {
  // From what will be shown: the view may not be on screen yet.
  return _floating->isHidden() ? 0 : _floating->sizeHint().height();
}

void WhatsappChatView::placeFloatingButtons() {
  const QSize size = _floating->sizeHint();
  // Centred, a fixed distance above the bottom: an area of 600 by 400 with buttons of 200 by 40
  // puts them at x = (600 - 200) / 2 = 200 and y = 400 - 12 - 40 = 348.
  _floating->setGeometry((_area->width() - size.width()) / 2,
                         _area->height() - kFloatingBottom - size.height(), size.width(),
                         size.height());
  _floating->raise();
}

// Works out the buttons, the spacer, the send button and the reply tile from the current state,
// whatever the change was, so it can be called after any of them.
void WhatsappChatView::updateControls() {
  auto& suggestions = _wm->messagesState().suggestions();
  // While suggestions are loading this is false, which hides the generate button during a request.
  const bool noSuggestions =
      !suggestions.isLoading() &&
      suggestions.data().value_or(WaChatMessagesState::Suggestions{}).empty();
  _markDone->setVisible(_wm->showChatUnreadLabel());
  _generate->setVisible(noSuggestions);
  // isVisibleTo asks whether a button would show if its container did. isVisible would be false as
  // long as the container is hidden, and so would keep it hidden for good.
  _floating->setVisible(_markDone->isVisibleTo(_floating) || _generate->isVisibleTo(_floating));
  placeFloatingButtons();
  // Room under the newest message so that the buttons do not cover it: with buttons 40 high 12 +
  // 40 + 8 = 60, with none 12 + 0 + 8 = 20. The stored height starts at -1, so the first call
  // always bumps the row.
  const int spacerHeight = kFloatingBottom + floatingHeight() + kFloatingGap;
  if (spacerHeight != _spacerHeight) {
    _spacerHeight = spacerHeight;
    bump(kSpacerKey);
  }
  if (_showInput) {
    updateSendView();
    updateReplyTile();
  }
  _listUpdate.schedule();
}

// The button gets its enabled state and mode when it is made, so a change means a new one in the
// slot. With a send-later mode set it takes both actions, scheduling and sending at once.
void WhatsappChatView::updateSendView() {
  delete _sendView;
  const bool enabled = _wm->hasText();
  const auto send = [this] {
    core::fireAndForget(_wm->sendMessage(), "sending a WhatsApp message");
  };
  if (const auto& mode = _wm->sendLaterMode()) {
    _sendView = new conversation::SendMessageLaterButton(
        enabled,
        [this] { core::fireAndForget(_wm->sendLaterMessage(), "scheduling a WhatsApp message"); },
        send, mode->sendDate, mode->type, _sendSlot);
  } else {
    _sendView = new conversation::SendMessageButton(enabled, send, _sendSlot);
  }
  _sendSlot->layout()->addWidget(_sendView);
}

void WhatsappChatView::updateReplyTile() {
  const auto& selection = _wm->replySelection();
  // The tile carries the address of the message state it was made for, used for comparison only.
  // The same selection keeps its tile, and no tile with no selection compares null to null and
  // returns as well.
  auto* shown = _replyTile ? _replyTile->property("message").value<void*>() : nullptr;
  if (shown == selection.get()) return;
  delete _replyTile;
  _replyTile = nullptr;
  if (!selection) return;
  auto* quote =
      new WhatsappRepliedMessageWidget(_rows.services, selection, _rows.dialogId, nullptr);
  _replyTile = new conversation::MessageToReplyTile(
      quote, [this] { _wm->onClearReplyMessage(); }, _replySlot);
  _replyTile->setProperty("message", QVariant::fromValue<void*>(selection.get()));
  _replySlot->layout()->addWidget(_replyTile);
}

// Positions in a splice count the rows that earlier splices have already changed, so the order is
// header, messages, top row. The helpers update `_header`, `_shown` and `_trailer` on the way.
void WhatsappChatView::updateList() {
  std::vector<conversation::MessageListSplice> splices;
  conversation::spliceItemsAt(0, _header, headerItems(), splices);
  // Only the messages between the shown ones that stay at either end change in the list: a
  // page or a new message costs its own rows, however many are loaded.
  const auto& messages = _wm->messagesState().items();
  const int unread = _wm->unreadCount();
  // Messages compare by state pointer, so one with a new state object counts as changed. Shown C,
  // B, A and now D, C, B, A: head 0 and tail 3 give `shownTo` 0 and `to` 1, hence one row inserted
  // right after the header and none removed.
  const auto ends = conversation::commonEnds(_shown, messages, std::equal_to<>());
  const size_t shownCount = _shown.size();
  const size_t shownTo = shownCount - ends.tail;
  const size_t to = messages.size() - ends.tail;
  if (ends.head < shownTo || ends.head < to)
    splices.push_back({int(_header.size() + ends.head), int(shownTo - ends.head),
                       replaceRows(messages, ends.head, to, shownTo, unread)});
  // Rows that stay can still need other bands, since these depend on the surrounding messages and
  // the unread count. `_shown` already equals the new messages here.
  for (const size_t index :
       conversation::framesToCheck(ends, shownCount, messages.size(), _shownUnread, unread))
    rebandRow(index, unread);
  // Set before the list is told, because buildMessageRow works out bands with it.
  _shownUnread = unread;
  conversation::spliceItemsAt(int(_header.size() + _shown.size()), _trailer, trailingItems(),
                              splices);
  // Taken last: replacing rows, rebanding and the top row all bump keys on the way, and those
  // belong in the same update.
  auto revised = _revisions.takeBumped();
  if (!splices.empty() || !revised.empty())
    _list->changeItems(std::move(splices), std::move(revised));
}

std::vector<conversation::MessageListItem> WhatsappChatView::headerItems() const {
  const auto& scheduled = _wm->sendLaterMessagesNotifier()->value();
  return conversation::leadingItems(_revisions, _wm->sendLaterMessagesVisibilityState().value() &&
                                                    scheduled && !scheduled->empty());
}

std::vector<conversation::MessageListItem> WhatsappChatView::trailingItems() {
  auto& state = _wm->messagesState();
  const bool empty = state.items().empty() && !state.nextPageKey();
  // One bit for each condition: loading 1, error 2, empty 4. Loading after an error that is still
  // held gives 3, and 0 means plain space. A chat with no messages but a further page to fetch
  // does not count as empty.
  const quint64 loadState =
      quint64(state.isLoading()) | quint64(bool(state.error())) << 1 | quint64(empty) << 2;
  if (loadState != _shownLoadState) {
    _shownLoadState = loadState;
    bump(kTopKey);
  }
  // One row whatever the state: a page coming in under it opens a gap between it and the
  // messages on screen, which keep their place.
  return {_revisions.item(kTopKey)};
}

std::vector<conversation::MessageListItem> WhatsappChatView::replaceRows(
    const std::vector<MessageModelStatePtr>& messages, size_t from, size_t to, size_t shownTo,
    int unread) {
  // A built row stays while its message keeps its state; it is built again when its bands moved.
  std::unordered_map<QString, BuiltMessage> replaced;
  // Takes the records of the rows being replaced out of `_built`. Those that find no place among
  // the new items are dropped at the end of the call, along with their subscriptions.
  for (size_t i = from; i < shownTo; ++i)
    if (auto built = _built.extract(messageKey(_shown[i]->message().id)); !built.empty())
      replaced.insert(std::move(built));
  std::vector<conversation::MessageListItem> items;
  items.reserve(to - from);
  for (size_t i = from; i < to; ++i) {
    const QString key = messageKey(messages[i]->message().id);
    // The record moves between the maps as a node, so its subscription is never recreated. With
    // nothing left to match, an empty node spares the lookup.
    if (auto built = replaced.empty() ? decltype(replaced)::node_type() : replaced.extract(key);
        !built.empty()) {
      const auto bands = rowBands(messages, i, unread);
      // A different state or different bands make the list build the row again. After a change of
      // state the record is not put back either, so buildMessageRow subscribes to the new state.
      if (built.mapped().state != messages[i] || built.mapped().bands != bands) bump(key);
      if (built.mapped().state == messages[i]) {
        built.mapped().bands = bands;
        _built.insert(std::move(built));
      }
    }
    items.push_back(_revisions.item(key));
  }
  // Only the stretch that differs is exchanged; both ends already hold the same pointers, so
  // afterwards `_shown` equals `messages`.
  _shown.erase(_shown.begin() + std::ptrdiff_t(from), _shown.begin() + std::ptrdiff_t(shownTo));
  _shown.insert(_shown.begin() + std::ptrdiff_t(from), messages.begin() + std::ptrdiff_t(from),
                messages.begin() + std::ptrdiff_t(to));
  return items;
}

void WhatsappChatView::rebandRow(size_t index, int unread) {
  if (index >= _shown.size()) return;
  const QString key = messageKey(_shown[index]->message().id);
  const auto built = _built.find(key);
  // A row that was never built has nothing to correct: its bands are worked out when it is.
  if (built == _built.end()) return;
  const auto bands = rowBands(_shown, index, unread);
  if (bands == built->second.bands) return;
  built->second.bands = bands;
  bump(key);
}

QWidget* WhatsappChatView::buildRow(const QString& key) {
  if (auto* special = buildSpecialRow(key)) return special;
  return buildMessageRow(key);
}

QWidget* WhatsappChatView::buildMessageRow(const QString& key) {
  // The list holds the shown messages in their order, after the header.
  const auto index = size_t(_list->layout().indexOf(key) - int(_header.size()));
  // A key the list does not hold has a negative index, and the cast turns that into a huge number:
  // -1 with a header of 3 gives -4, far past the end. An empty widget stands in for such a row.
  if (index >= _shown.size()) return new QWidget;
  const auto& state = _shown[index];
  auto& built = _built[key];
  // A row built again for the same message keeps its subscription; only a new state object
  // replaces it.
  if (built.state != state) {
    built.state = state;
    // The listener takes the key by value and finds its row by it, as the index shifts when pages
    // or new messages come in.
    built.subscription = state->addListener([this, key] {
      bump(key);
      _listUpdate.schedule();
    });
  }
  built.bands = rowBands(_shown, index, _shownUnread);
  return buildMessageItem(_rows, state, built.bands);
}

QWidget* WhatsappChatView::buildSpecialRow(const QString& key) {
  auto& state = _wm->messagesState();
  if (key == kSpacerKey) return spacer(_spacerHeight);
  // Missing data is shown as an empty list, and the loading flag is passed beside it.
  if (key == kSuggestionsKey) {
    auto& suggestions = state.suggestions();
    return new conversation::MessageSuggestionsSliverList(
        suggestions.data().value_or(WaChatMessagesState::Suggestions{}),
        [this](const auto& suggestion) { _wm->onSuggestionPressed(suggestion); },
        suggestions.isLoading(), _wm->showSuggestionsImmediately());
  }
  if (key == kScheduledKey)
    return new conversation::ScheduledMessagesView(_wm->services().conversation,
                                                   *_wm->sendLaterMessagesNotifier());
  if (key != kTopKey) return nullptr;
  // Neither loading, failed nor empty: just the space above the oldest message.
  if (_shownLoadState == 0) return spacer(kTopSpace);
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(column->contentsMargins() + QMargins(0, kTopSpace, 0, 0));
  const QColor muted = core::ui::appTheme().colors.mutedForeground;
  // Loading is tested before the error, so a running request shows its progress even while an
  // earlier error is still held.
  if (state.isLoading()) {
    column->addWidget(new core::ui::ProgressIndicator(24, box), 0, Qt::AlignCenter);
  } else if (state.error()) {
    column->addWidget(core::ui::makeLabel(kLoadFailed, core::ui::TextSize::sm, muted, box), 0,
                      Qt::AlignCenter);
    auto* retry =
        new core::ui::Button(QStringLiteral("Retry"), core::ui::ButtonVariant::secondary, box);
    // `box` as the context ends the connection with the row. The capture refers to the messages
    // state itself, not to this function's local, so it holds after the return.
    QObject::connect(retry, &QAbstractButton::clicked, box, [&state] { state.requestNextPage(); });
    column->addWidget(retry, 0, Qt::AlignCenter);
  } else {
    column->addWidget(core::ui::makeLabel(kNoMessages, core::ui::TextSize::sm, muted, box), 0,
                      Qt::AlignCenter);
  }
  return box;
}

}  // namespace lumra::whatsapp
