/*
 * Draws the quoted message and replaces the whole box whenever that message changes. The
 * constructor subscribes to the message and builds the first box, and the listener later runs the
 * same rebuild. Each rebuild makes a media preview if one is needed and hands it to the shared
 * reply widget.
 */
#include "whatsapp/chat/whatsapp_replied_message_widget.h"

#include <QVBoxLayout>

#include "conversation/messages/unified_replied_message_widget.h"
#include "whatsapp/chat/whatsapp_message_attachment.h"
#include "whatsapp/module/whatsapp_message_id.h"
#include "whatsapp/module/whatsapp_wid.h"

namespace lumra::whatsapp {

core::MessageSender messageSenderOf(const MessageModel& message,
                                    const core::UnifiedObjectId& dialogId) {
  const auto author = message.author();
  // A message without an author still gets a box, with an undefined sender.
  if (!author) return core::UndefinedMessageSender{};
  return core::MessageParticipantSender{toObjectId(*author), dialogId};
}

WhatsappRepliedMessageWidget::WhatsappRepliedMessageWidget(
    conversation::MessageRowServices& services, MessageModelStatePtr message,
    core::UnifiedObjectId dialogId,
    core::ValueNotifier<conversation::CurrentMessageTheme>* rowTheme, QWidget* parent)
    : QWidget(parent),
      _services(services),
      _message(std::move(message)),
      _dialogId(std::move(dialogId)),
      _rowTheme(rowTheme) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _subscription = _message->addListener([this] { rebuild(); });
  // The layout must exist by now, since rebuild adds the box to it.
  rebuild();
}

void WhatsappRepliedMessageWidget::rebuild() {
  delete _box;
  const auto& message = _message->message();
  // Cleared each time, so preview() gives null once the message has no media.
  _preview = nullptr;
  if (message.hasMedia()) {
    const QSize box = message.type == MessageTypes::video ? kVideoPreview : kPreviewBox;
    _preview = new WhatsappMessageAttachment(_services, _message, box);
  }
  _box = new conversation::UnifiedRepliedMessageWidget(
      _services, toObjectId(message.id), message.body(), messageSenderOf(message, _dialogId),
      _preview, _rowTheme, this);
  layout()->addWidget(_box);
}

}  // namespace lumra::whatsapp
