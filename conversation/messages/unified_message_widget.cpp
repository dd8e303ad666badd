/*
 * Assembles one message row and drives its light. build() makes the inner widget with its parts
 * and hands it to the menu button, which is what the outer layout holds; a changed text runs
 * build() again. The open menu and a matching highlight event both go through
 * _setCurrentHighlighted() into the shared theme notifier. From there the row's own listener
 * starts a fade that paintEvent() draws, and parts built with the row context can listen to the
 * same notifier.
 */
#include "conversation/messages/unified_message_widget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "conversation/messages/author/message_author_avatar.h"
#include "conversation/messages/author/message_author_title.h"
#include "conversation/messages/menu/message_menu_button.h"
#include "conversation/messages/message_content.h"
#include "conversation/messages/message_layout.h"
#include "conversation/messages/message_time.h"
#include "core/ui/theme.h"

namespace lumra::conversation {

namespace {

// A run's later messages sit 4 further apart.
constexpr int kRunGap = 4;

QWidget* built(const MessageRowBuilder& builder, const MessageRowContext& context) {
  return builder ? builder(context) : nullptr;
}

}  // namespace

UnifiedMessageWidget::UnifiedMessageWidget(MessageRowServices& services,
                                           MessagePopoverController& popovers,
                                           UnifiedMessage message, QWidget* parent)
    : QWidget(parent), _services(services), _popovers(popovers), _message(std::move(message)) {
  auto* outer = new QVBoxLayout(this);
  // A message without author info leaves 4 below itself. paintEvent() reads this margin back, so a
  // row 64 high is lit for its upper 60.
  outer->setContentsMargins(0, 0, 0, _message.showProfileInfo ? 0 : kRunGap);
  _themeSubscription = _theme.listen(
      [this](const CurrentMessageTheme& theme) { _fill.fadeTo(theme.isHighlighted ? 1 : 0); });
  // The listener sees highlight events for other messages too, so the id decides whether this row
  // answers.
  _events = services.appEvents.eventsStream().listen([this](const core::AppEventPtr& event) {
    if (const auto* highlight = event->as<core::HighlightMessage>();
        highlight && highlight->messageId == _message.messageId)
      highlightMessage();
  });
  build();
}

void UnifiedMessageWidget::build() {
  // Null on the first call, where the delete does nothing. On a rebuild, deleting the old button
  // also takes it out of the outer layout, so the new one added at the end stands alone there.
  delete _menu;
  auto* inner = new QWidget;
  auto* insets = new QVBoxLayout(inner);
  insets->setContentsMargins(kInset, 4, kInset, 4);
  const MessageRowContext context{inner, _theme};
  const bool showProfileInfo = _message.showProfileInfo;
  // setMessageText() leads back here, so the part builders run again on a rebuild and must be able
  // to produce a fresh widget more than once.
  auto* attachments = built(_message.attachmentsBuilder, context);
  _layout = new MessageLayout(
      MessageLayoutParts{
          .avatar = showProfileInfo ? new MessageAuthorAvatar(_services, _message.sender, inner)
                                    : nullptr,
          .title = showProfileInfo ? new MessageAuthorTitle(_services, _message.sender,
                                                            _message.messageInGroup, inner)
                                   : nullptr,
          .content = new MessageContent(_message.messageText, attachments, _services.urlOpener, inner),
          .time = new MessageTime(_message.date, _services.timePattern, inner),
          .reply = built(_message.replyBuilder, context),
          .reactions = built(_message.reactionsBuilder, context),
          .status = built(_message.statusBuilder, context),
      },
      showProfileInfo, _message.attachmentsBuilder != nullptr, inner);
  insets->addWidget(_layout);
  // Copy goes through onCopyPressed() and reads the text at the moment of the press, while Reply
  // holds the callback as it was at build time.
  _menu = new MessageMenuButton(
      inner, _message.reactions, [this](bool on) { _setCurrentHighlighted(on); },
      {MessageMenuAction{QStringLiteral("Reply"), QStringLiteral("reply"), _message.onReply},
       MessageMenuAction{QStringLiteral("Copy"), QStringLiteral("copy"), [this] { onCopyPressed(); }}},
      _popovers, this);
  layout()->addWidget(_menu);
}

void UnifiedMessageWidget::setMessageText(std::optional<QString> text) {
  // An equal text skips the rebuild, which would throw away the current menu button and parts. No
  // text and an empty text count as different.
  if (text == _message.messageText) return;
  _message.messageText = std::move(text);
  build();
}

void UnifiedMessageWidget::onCopyPressed() {
  if (_message.messageText) QGuiApplication::clipboard()->setText(*_message.messageText);
}

// Each cycle lights the row at its start and clears it at its own end.
void UnifiedMessageWidget::highlightMessage() {
  _setCurrentHighlighted(true);
  // Lit at 0 ms and again at 400 ms, the row goes dark at 1000 ms, when the first timer fires.
  // With this as context, a timer is dropped if the row is destroyed first.
  QTimer::singleShot(kHighlightMs, this, [this] { _setCurrentHighlighted(false); });
}

void UnifiedMessageWidget::_setCurrentHighlighted(bool highlighted) {
  // Changing the notifier rather than the fade keeps the row's ground and the parts that listen to
  // the theme in step.
  _theme.set(_theme.value().copyWith(highlighted));
}

void UnifiedMessageWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && _message.onReply) _message.onReply();
}

// The lit ground covers the row but not the gap below it.
void UnifiedMessageWidget::paintEvent(QPaintEvent*) {
  if (_fill.value() <= 0) return;
  QPainter painter(this);
  QColor fill = core::ui::appTheme().colors.secondary;
  // Scales the colour's own alpha by the fade: halfway through, an opaque colour is drawn at 0.5.
  fill.setAlphaF(fill.alphaF() * _fill.value());
  painter.fillRect(QRect(0, 0, width(), height() - layout()->contentsMargins().bottom()), fill);
}

}  // namespace lumra::conversation
