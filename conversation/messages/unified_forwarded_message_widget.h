#pragma once

#include <QWidget>
#include <optional>

#include "conversation/messages/message_row_services.h"
#include "core/chat_model/message_sender.h"

namespace lumra::conversation {

// Where a forwarded message comes from: its first author over its attachments or its text.
class UnifiedForwardedMessageWidget final : public QWidget {
  Q_OBJECT
 public:
  UnifiedForwardedMessageWidget(MessageRowServices& services, std::optional<QString> messageSpan,
                                core::MessageSender sender, QWidget* attachmentPreview,
                                QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
