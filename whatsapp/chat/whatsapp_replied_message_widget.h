#pragma once

#include <QWidget>

#include "conversation/messages/current_message_theme.h"
#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"
#include "whatsapp/module/message_model_state.h"

namespace lumra::conversation {
class UnifiedRepliedMessageWidget;
}

namespace lumra::whatsapp {

class WhatsappMessageAttachment;

// The author of a message as the rows name it: its author, else its sender, in the chat.
core::MessageSender messageSenderOf(const MessageModel& message, const core::UnifiedObjectId& dialogId);

// The box quoting a WhatsApp message, in a row or as the reply preview above the input, drawn
// again whenever the message changes; a media message shows its media small beside the text.
// Pressing it asks the chat view to scroll to the message. GUI thread only.
class WhatsappRepliedMessageWidget final : public QWidget {
  Q_OBJECT
 public:
  static constexpr QSize kVideoPreview{24, 24};
  static constexpr QSize kPreviewBox{120, 24};

  // `rowTheme` is null outside a message row.
  WhatsappRepliedMessageWidget(conversation::MessageRowServices& services,
                               MessageModelStatePtr message, core::UnifiedObjectId dialogId,
                               core::ValueNotifier<conversation::CurrentMessageTheme>* rowTheme,
                               QWidget* parent = nullptr);

  conversation::UnifiedRepliedMessageWidget& box() const { return *_box; }
  // Null without media.
  WhatsappMessageAttachment* preview() const { return _preview; }

 private:
  void rebuild();

  conversation::MessageRowServices& _services;
  MessageModelStatePtr _message;
  core::UnifiedObjectId _dialogId;
  core::ValueNotifier<conversation::CurrentMessageTheme>* _rowTheme;
  conversation::UnifiedRepliedMessageWidget* _box = nullptr;
  WhatsappMessageAttachment* _preview = nullptr;
  core::Subscription _subscription;
};

}  // namespace lumra::whatsapp
