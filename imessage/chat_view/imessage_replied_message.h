#pragma once

#include <QWidget>
#include <optional>

#include "conversation/messages/current_message_theme.h"
#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"
#include "imessage/models/message_model.h"
#include "imessage/module/imessage_object_id.h"

namespace lumra::imessage {

// The sender a row or a quote names: the user, or the handle's address (its row id as text
// without a handle) in the chat.
core::MessageSender messageSender(const MessageModel& message, const IMessageObjectId& dialogId,
                                  bool own);

// What the quote of a message shows: its text (the attachment's kind when it has none), its
// sender, and the preview of its first attachment on this Mac.
struct QuotedMessage {
  enum class Preview { none, image, file };

  QString text;
  core::MessageSender sender;
  Preview preview = Preview::none;
  QString previewPath;  // the picture's, for an image

  static QuotedMessage of(const MessageModel& message, const IMessageObjectId& dialogId);
};

// The quoted-message box of a reply, of the reply preview and of sending and unsent rows;
// pressing it asks the chat view to scroll to the message.
class IMessageRepliedMessage final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kPictureSize = 30;
  static constexpr int kFileIconSize = 20;

  // `rowTheme` is null outside a message row.
  IMessageRepliedMessage(conversation::MessageRowServices& services, const MessageModel& message,
                         const IMessageObjectId& dialogId,
                         core::ValueNotifier<conversation::CurrentMessageTheme>* rowTheme = nullptr,
                         QWidget* parent = nullptr);

  const QuotedMessage& quoted() const { return _quoted; }
  // Null without a preview.
  QWidget* preview() const { return _preview; }

 private:
  QuotedMessage _quoted;
  QWidget* _preview = nullptr;
};

}  // namespace lumra::imessage
