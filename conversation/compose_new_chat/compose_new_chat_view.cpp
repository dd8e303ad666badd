/*
 * Lays out the compose editor and ties it to its model, _wm. Edits and key presses go to the
 * model; its notifiers come back to set the chips, the suggestions, the matched chat and the
 * enabled state. For focus moves, the group name and failure messages the model calls hooks given
 * at construction. The constructor's order matters: build the widgets, run init(), copy the
 * initial values in, then connect.
 */
#include "conversation/compose_new_chat/compose_new_chat_view.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "conversation/chat/unified_chat_widget.h"
#include "conversation/compose_new_chat/group_name_dialog.h"
#include "conversation/compose_new_chat/participant_suggestion_builder.h"
#include "conversation/text_fields/input_buttons.h"
#include "conversation/text_fields/new_message_input_widget.h"
#include "core/fire_and_forget.h"
#include "core/ui/button.h"
#include "core/ui/painting.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/theme.h"
#include "core/ui/toast.h"
#include "core/ui/widget_opacity.h"

namespace lumra::conversation {

namespace {

// Qt reports the main key as Key_Return and the keypad's as Key_Enter.
bool isEnter(const QKeyEvent& event) {
  return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

}  // namespace

ComposeNewChatView::ComposeNewChatView(ComposeNewChatServices services, qint64 composeChatId,
                                       QWidget* parent)
    : QWidget(parent), _services(services.conversation) {
  // The hooks read _input and _recipients when called, not now. Both are still null here, so
  // init() has to wait until they are built.
  _wm = std::make_unique<ComposeNewChatViewWm>(
      services, composeChatId,
      ComposeNewChatViewWm::Hooks{
          .focusMessageInput =
              [this] {
                if (!_input->editor().hasFocus()) _input->editor().setFocus();
              },
          .focusRecipients = [this] { _recipients->text().setFocus(Qt::OtherFocusReason); },
          .unfocusInputs =
              [this] {
                _input->editor().clearFocus();
                _recipients->text().clearFocus();
              },
          .askGroupName = [this] { return GroupNameDialog::show(this); },
          .showCreateFailure = [this] { showCreateFailure(); },
          .showSendFailure = [this] { showFailure(QStringLiteral("Failed to send message")); },
          .showCreateUnconfirmed = [this] { showFailure(kCreateUnconfirmed, kUnconfirmedHint); },
          .showSendUnconfirmed = [this] { showFailure(kSendUnconfirmed, kUnconfirmedHint); },
      });

  const auto& theme = core::ui::appTheme();
  auto* column = new QVBoxLayout(this);
  // An inset of half the radius is enough to clear the rounded corners; a radius of 15 gives
  // qRound(7.5) = 8.
  const int inset = qRound(theme.radiusXl() / 2);
  column->setContentsMargins(inset, inset, inset, inset);
  column->setSpacing(0);
  _recipients = buildRecipients(_services);
  column->addWidget(_recipients);
  // Holds the matched chat. Its stretch of 1 takes the spare height, which keeps the message input
  // at the bottom even while there is no chat.
  _middle = new QWidget(this);
  auto* middle = new QVBoxLayout(_middle);
  middle->setContentsMargins(0, 0, 0, 0);
  column->addWidget(_middle, 1);
  auto* divider = new QWidget(this);
  divider->setFixedHeight(1);
  divider->setAutoFillBackground(true);
  QPalette line = divider->palette();
  line.setColor(QPalette::Window, theme.colors.border);
  divider->setPalette(line);
  column->addWidget(divider);
  _send = new SendMessageButton(true, [this] { sendNow(); });
  _input = new NewMessageInputWidget(_services.appSettings, _services.spellCheck, true, _send,
                                     nullptr, false, this);
  column->addWidget(_input);
  // Not in the column: it floats over the editor, centred by resizeEvent().
  _progress = new core::ui::ProgressIndicator(24, this);
  _progress->hide();

  _wm->init();
  // Filled in before textChanged is connected, so the model does not get its own text back as an
  // edit.
  if (const auto text = _wm->initialText()) _input->editor().setPlainText(*text);
  _recipients->setChips(_wm->selectedParticipants().value());
  connect(&_input->editor(), &QPlainTextEdit::textChanged, this,
          [this] { _wm->onMessageTextChanged(_input->editor().toPlainText()); });
  connect(&_recipients->text(), &QLineEdit::textChanged, this,
          [this](const QString& text) { _wm->onRecipientsTextChanged(text); });
  _subscriptions.push_back(_wm->selectedParticipants().listen(
      [this](const auto& selected) { _recipients->setChips(selected); }));
  _subscriptions.push_back(_wm->suggestions().listen(
      [this](const auto& suggestions) { _recipients->setSuggestions(suggestions); }));
  _subscriptions.push_back(
      _wm->matchedDialog().listen([this](const auto& dialog) { showMatchedDialog(dialog); }));
  _subscriptions.push_back(_wm->canSend().listen([this](bool) { updateEnabled(); }));
  _subscriptions.push_back(_wm->loading().listen([this](bool) { updateEnabled(); }));
  // Brings the widgets in line with the values the model already holds.
  updateEnabled();
}

ComposeNewChatView::~ComposeNewChatView() {
  // The subscriptions go before the model is disposed. Both steps run while the child widgets
  // still exist, as QWidget deletes its children only after this body.
  _subscriptions.clear();
  _wm->dispose();
}

// Chips and suggestions are drawn by the same builder; only suggestions get a trailing hint,
// chosen by their index. The builders keep a reference to the participants repository, so it must
// outlive the input.
ComposeNewChatView::Recipients* ComposeNewChatView::buildRecipients(
    ConversationServices& services) {
  auto& people = services.participants;
  return new Recipients(
      Recipients::Config{
          .chipBuilder = [&people](const ParticipantSuggestion& item) -> QWidget* {
            return new ParticipantSuggestionBuilder(item, people);
          },
          .suggestionBuilder = [&people](const ParticipantSuggestion& item) -> QWidget* {
            return new ParticipantSuggestionBuilder(item, people);
          },
          .suggestionTrailingBuilder = [](int index, const ParticipantSuggestion&) -> QWidget* {
            return new QLabel(participantSuggestionHint(index));
          },
          .onSuggestionChosen = [this](int index) { _wm->onParticipantSuggestionChoosen(index); },
          .onChipsChanged =
              [this](std::vector<ParticipantSuggestion> chips) {
                _wm->onSelectedParticipantChanged(std::move(chips));
              },
          .onPopoverChanged = [this](bool open) { _wm->onParticipantsInputPopoverOpened(open); },
      },
      this);
}

// Keyed by the dialog: the same chat keeps its page.
void ComposeNewChatView::showMatchedDialog(const ComposeNewChatViewWm::DialogPtr& dialog) {
  const QString key =
      dialog ? QStringLiteral("compose-new-chat-") + dialog->id().value() : QString();
  // An id of "7" gives the key "compose-new-chat-7". No dialog gives an empty key, which matches
  // no page made here, so the old page is removed below.
  if (_matchedChat && _matchedChat->objectName() == key) return;
  // The member is cleared before the delete, so it does not point at a dying page.
  delete std::exchange(_matchedChat, nullptr);
  if (!dialog) return;
  _matchedChat = new UnifiedChatWidget(_services, *dialog, false, nullptr, _middle);
  _matchedChat->setObjectName(key);
  _middle->layout()->addWidget(_matchedChat);
}

// Runs on each change of canSend() or loading() and works everything out anew, so the order in
// which they change does not matter. With canSend() true and loading() true the send button is
// off, the input is off and the progress indicator shows.
void ComposeNewChatView::updateEnabled() {
  const bool loading = _wm->loading().value();
  _send->setEnabled(_wm->canSend().value() && !loading);
  _input->setInputEnabled(!loading);
  core::ui::setWidgetOpacity(_recipients, loading ? kLoadingOpacity : 1.0);
  // The recipients are dimmed and closed to the mouse, not disabled, so they do not lose the
  // keyboard focus by this.
  _recipients->setAttribute(Qt::WA_TransparentForMouseEvents, loading);
  _progress->setVisible(loading);
  // Raised so that no sibling widget covers it.
  _progress->raise();
}

// Shared by the send button and Enter. The result is not awaited here; it comes back through the
// model's notifiers and the failure hooks.
void ComposeNewChatView::sendNow() {
  core::fireAndForget(_wm->createNewChat(), "sending from the compose editor");
}

void ComposeNewChatView::showFailure(const QString& title, const QString& text) {
  core::ui::Toast::showMessage(this, title, text, {.duration = core::ui::kFailureToastDuration});
}

void ComposeNewChatView::showCreateFailure() {
  auto* content = new QWidget();
  auto* row = new QHBoxLayout(content);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(core::ui::toastMessage(QStringLiteral("Failed to create chat"),
                                        QStringLiteral("Please try again")),
                 1);
  auto* undo =
      new core::ui::Button(QStringLiteral("Undo"), core::ui::ButtonVariant::secondary, content);
  undo->setButtonSize(core::ui::ButtonSize::compact);
  row->addWidget(undo);
  // The pointer turns null once the toast is deleted, so a click that comes late does nothing.
  QPointer<core::ui::Toast> toast =
      core::ui::Toast::show(this, content, {.duration = core::ui::kFailureToastDuration});
  connect(undo, &QAbstractButton::clicked, content, [toast] {
    if (toast) toast->dismiss();
  });
}

// Tries Escape, then Enter in the message, then Up. The first two are handled even while the model
// ignores keys, though Enter then only breaks the line. It does the same while a send is loading,
// so a second press does not start another send.
void ComposeNewChatView::keyPressEvent(QKeyEvent* event) {
  auto& editor = _input->editor();
  if (event->key() == Qt::Key_Escape) {
    if (editor.hasFocus())
      editor.clearFocus();
    else
      _recipients->text().clearFocus();
    event->accept();
    return;
  }
  if (isEnter(*event) && editor.hasFocus()) {
    // Enter that does not send stays with the message as a line break, as Shift+Enter; the
    // page's own Enter is not for keys typed here.
    if (!_wm->ignoresKeys() && !_wm->loading().value() && _wm->canSend().value())
      sendNow();
    else
      editor.insertPlainText(QStringLiteral("\n"));
    event->accept();
    return;
  }
  // From here on a key is passed to the parent widget unless it is accepted below.
  event->ignore();
  if (_wm->ignoresKeys()) return;
  if (event->key() == Qt::Key_Up) {
    // Up is taken even when the message has no focus; the focus then stays where it is.
    _wm->pauseKeys();
    if (editor.hasFocus()) _recipients->text().setFocus(Qt::OtherFocusReason);
    event->accept();
  }
}

// Paints the surface behind the editor. The first paint also queues onFirstFrame(); _drawn keeps
// later paints from doing so again.
void ComposeNewChatView::paintEvent(QPaintEvent*) {
  // Counted from the end of the frame: a first paint can take long (fonts load), and the
  // inbox's hand-over of the focus, already due, must still come first.
  if (!std::exchange(_drawn, true)) QTimer::singleShot(0, this, [this] { _wm->onFirstFrame(); });
  const auto& theme = core::ui::appTheme();
  QPainter painter(this);
  core::ui::paintSurface(painter, rect(), theme.radiusXl(), Qt::transparent,
                         theme.colors.secondary);
}

void ComposeNewChatView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize size = _progress->sizeHint();
  // Centres the indicator by hand, as it is in no layout. In a 400 by 300 view the centre is (199,
  // 149), so a 24 by 24 indicator starts at (187, 137).
  _progress->setGeometry(
      QRect(rect().center() - QPoint(size.width() / 2, size.height() / 2), size));
}

}  // namespace lumra::conversation
