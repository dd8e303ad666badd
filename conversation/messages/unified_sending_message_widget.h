#pragma once

#include <QDateTime>
#include <QWidget>
#include <functional>

#include "conversation/messages/message_row_services.h"

namespace lumra::core::ui {
class ContextMenu;
}

namespace lumra::conversation {

// What the user's own message not yet delivered shows.
struct OutgoingMessage {
  QString messageText;
  bool showProfileInfo = true;
  QDateTime date;
  // The quote of the message it answers; may be null.
  QWidget* replyPreview = nullptr;
};

// The user's message while it is being sent: dimmed, without a menu.
class UnifiedSendingMessageWidget final : public QWidget {
  Q_OBJECT
 public:
  static constexpr qreal kOpacity = 0.6;

  UnifiedSendingMessageWidget(MessageRowServices& services, OutgoingMessage message,
                              QWidget* parent = nullptr);
};

// The user's message that failed: "Not delivered" before its time, and a menu with "Retry"
// and "Delete" for the callbacks given (none without either).
class UnifiedUnsentMessageWidget final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kStatus = QStringLiteral("Not delivered");
  static inline const QColor kDeleteColor{0xEF, 0x44, 0x44};

  UnifiedUnsentMessageWidget(MessageRowServices& services, OutgoingMessage message,
                             std::function<void()> onRetry = {}, std::function<void()> onDelete = {},
                             QWidget* parent = nullptr);

  // Null when there is nothing to offer.
  core::ui::ContextMenu* contextMenu() const { return _menu; }

 private:
  core::ui::ContextMenu* _menu = nullptr;
};

}  // namespace lumra::conversation
