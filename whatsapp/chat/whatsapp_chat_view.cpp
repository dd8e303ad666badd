#include "whatsapp/chat/whatsapp_chat_view.h"

#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "conversation/input/floating_bottom_chat_button.h"
#include "conversation/input/message_suggestions_sliver_list.h"
#include "conversation/input/message_to_reply_tile.h"
#include "conversation/message_list/message_list_view.h"
#include "conversation/scheduled_message/scheduled_messages_view.h"
#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/completer.h"
#include "core/errors.h"
#include "core/fire_and_forget.h"
#include "core/ui/button.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/text_style.h"
#include "whatsapp/chat/whatsapp_replied_message_widget.h"

namespace lumra::whatsapp {

namespace {

const QString kBottomKey = QStringLiteral("#bottom");
const QString kSuggestionsKey = QStringLiteral("#suggestions");
const QString kScheduledKey = QStringLiteral("#scheduled");
const QString kStateKey = QStringLiteral("#state");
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

// Asks the list for its next older page and waits until it is in; a failed page fails.
QCoro::Task<> loadOlderPage(WaChatMessagesState& messages) {
  core::Completer<> loaded;
  auto subscription = messages.listen([&messages, loaded]() mutable {
    if (!messages.isLoading()) loaded.complete();
  });
  messages.requestNextPage();
  if (messages.isLoading()) co_await loaded.wait();
  if (messages.error()) throw core::StateError("A page of messages failed to load");
}

bool isEnter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

}  // namespace

WhatsappChatView::WhatsappChatView(WhatsappChatServices& services, WidModel chatId,
                                   bool showInput,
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
            .onReply = [this](MessageModelStatePtr state) {
              _wm->onSelectedMessageToReply(std::move(state));
            },
            .changeReaction = [this](MessageId id,
                                     QString emoji) { _wm->changeReaction(std::move(id), std::move(emoji)); },
            .participantOf = [this](const ReactionModel& reaction) {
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
  _list->setOlderPageLoader([this] { return loadOlderPage(_wm->messagesState()); });
  _area->installEventFilter(this);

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
    _replySlot = new QWidget(this);
    new QVBoxLayout(_replySlot);
    _replySlot->layout()->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_replySlot);
    _sendSlot = new QWidget;
    new QHBoxLayout(_sendSlot);
    _sendSlot->layout()->setContentsMargins(0, 0, 0, 0);
    auto& conversation = services.conversation;
    _input = new conversation::NewMessageInputWidget(conversation.appSettings,
                                                     conversation.spellCheck, true, _sendSlot,
                                                     nullptr, false, this);
    _input->editor().installEventFilter(this);
    layout->addWidget(_input);
  }

  auto& messages = _wm->messagesState();
  _messagesSubscription = messages.listen([this] { refreshItems(); });
  _suggestionsSubscription = messages.suggestions().addListener([this] {
    ++_bottomRevision;
    updateControls();
  });
  _scheduledSubscription = _wm->sendLaterMessagesNotifier()->listen([this](const auto&) {
    ++_bottomRevision;
    refreshItems();
  });
  _visibilitySubscription = _wm->sendLaterMessagesVisibilityState().shown().listen(
      [this](bool) { refreshItems(); });
  _changesSubscription = _wm->changes().addListener([this] { updateControls(); });
  _wm->initState(*this, _input ? &_input->editor() : nullptr, *_list);
  updateControls();
}

WhatsappChatView::~WhatsappChatView() {
  _wm->dispose();
  // The rows and the reply preview go while the popover controller and the logic they call
  // still live.
  delete _area;
  delete _replySlot;
}

bool WhatsappChatView::handleKey(QKeyEvent& event, bool fromInput) {
  const auto modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (isEnter(event) && modifiers == Qt::ShiftModifier) {
    if (!_showInput) return false;
    _wm->addInputNewLine();
    return true;
  }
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
  return _floating->isVisible() ? _floating->sizeHint().height() : 0;
}

void WhatsappChatView::placeFloatingButtons() {
  const QSize size = _floating->sizeHint();
  _floating->setGeometry((_area->width() - size.width()) / 2,
                         _area->height() - kFloatingBottom - size.height(), size.width(),
                         size.height());
  _floating->raise();
}

void WhatsappChatView::updateControls() {
  auto& suggestions = _wm->messagesState().suggestions();
  const bool noSuggestions =
      !suggestions.isLoading() && suggestions.data().value_or(WaChatMessagesState::Suggestions{}).empty();
  _markDone->setVisible(_wm->showChatUnreadLabel());
  _generate->setVisible(noSuggestions);
  _floating->setVisible(_markDone->isVisibleTo(_floating) || _generate->isVisibleTo(_floating));
  placeFloatingButtons();
  if (_showInput) {
    updateSendView();
    updateReplyTile();
  }
  refreshItems();
}

void WhatsappChatView::updateSendView() {
  delete _sendView;
  const bool enabled = _wm->hasText();
  const auto send = [this] { core::fireAndForget(_wm->sendMessage(), "sending a WhatsApp message"); };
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
  auto* shown = _replyTile ? _replyTile->property("message").value<void*>() : nullptr;
  if (shown == selection.get()) return;
  delete _replyTile;
  _replyTile = nullptr;
  if (!selection) return;
  auto* quote = new WhatsappRepliedMessageWidget(_rows.services, selection, _rows.dialogId, nullptr);
  _replyTile = new conversation::MessageToReplyTile(quote, [this] { _wm->onClearReplyMessage(); },
                                                    _replySlot);
  _replyTile->setProperty("message", QVariant::fromValue<void*>(selection.get()));
  _replySlot->layout()->addWidget(_replyTile);
}

void WhatsappChatView::followStates() {
  const auto& messages = _wm->messagesState().items();
  QHash<QString, std::shared_ptr<Followed>> followed;
  followed.reserve(qsizetype(messages.size()));
  for (const auto& state : messages) {
    const QString key = messageKey(state->message().id);
    auto entry = _followed.value(key);
    if (!entry || entry->state != state) {
      entry = std::make_shared<Followed>();
      entry->state = state;
      entry->subscription = state->addListener([this, weak = std::weak_ptr(entry)] {
        if (const auto e = weak.lock()) ++e->revision;
        if (_refreshQueued) return;
        _refreshQueued = true;
        QMetaObject::invokeMethod(this, [this] { refreshItems(); }, Qt::QueuedConnection);
      });
    }
    followed.insert(key, std::move(entry));
  }
  _followed = std::move(followed);
}

void WhatsappChatView::refreshItems() {
  _refreshQueued = false;
  auto& state = _wm->messagesState();
  followStates();
  const auto& messages = state.items();
  std::vector<conversation::MessageListItem> items;
  items.reserve(messages.size() + 5);
  items.push_back({kBottomKey, quint64(floatingHeight())});
  items.push_back({kSuggestionsKey, _bottomRevision});
  const auto& scheduled = _wm->sendLaterMessagesNotifier()->value();
  if (_wm->sendLaterMessagesVisibilityState().value() && scheduled && !scheduled->empty())
    items.push_back({kScheduledKey, _bottomRevision});
  const int unread = _wm->unreadCount();
  for (size_t i = 0; i < messages.size(); ++i) {
    const auto bands = rowBands(messages, i, unread);
    const auto& entry = _followed[messageKey(messages[i]->message().id)];
    items.push_back({messageKey(messages[i]->message().id),
                     entry->revision << 3 | quint64(bands.newMessages) |
                         quint64(bands.daySeparator) << 1 | quint64(bands.showProfileInfo) << 2});
  }
  const bool empty = messages.empty() && !state.nextPageKey();
  if (state.isLoading() || state.error() || empty)
    items.push_back({kStateKey, quint64(state.isLoading()) | quint64(bool(state.error())) << 1 |
                                    quint64(empty) << 2});
  items.push_back({kTopKey});
  _list->setHasOlderPage(state.nextPageKey().has_value() && !state.error());
  _list->setItems(std::move(items));
}

QWidget* WhatsappChatView::buildRow(const QString& key) {
  if (key.startsWith(QLatin1Char('#'))) return buildSpecialRow(key);
  const auto& messages = _wm->messagesState().items();
  const auto entry = _followed.value(key);
  size_t index = 0;
  while (index < messages.size() && messages[index] != entry->state) ++index;
  return buildMessageItem(_rows, entry->state, rowBands(messages, index, _wm->unreadCount()));
}

QWidget* WhatsappChatView::buildSpecialRow(const QString& key) {
  auto& state = _wm->messagesState();
  if (key == kBottomKey) return spacer(kFloatingBottom + floatingHeight() + kFloatingGap);
  if (key == kTopKey) return spacer(kTopSpace);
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
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  const QColor muted = core::ui::appTheme().colors.mutedForeground;
  if (state.isLoading()) {
    column->addWidget(new core::ui::ProgressIndicator(24, box), 0, Qt::AlignCenter);
  } else if (state.error()) {
    column->addWidget(core::ui::makeLabel(kLoadFailed, core::ui::TextSize::sm, muted, box), 0, Qt::AlignCenter);
    auto* retry = new core::ui::Button(QStringLiteral("Retry"), core::ui::ButtonVariant::secondary, box);
    QObject::connect(retry, &QAbstractButton::clicked, box,
                     [&state] { state.requestNextPage(); });
    column->addWidget(retry, 0, Qt::AlignCenter);
  } else {
    column->addWidget(core::ui::makeLabel(kNoMessages, core::ui::TextSize::sm, muted, box), 0, Qt::AlignCenter);
  }
  return box;
}

}  // namespace lumra::whatsapp
