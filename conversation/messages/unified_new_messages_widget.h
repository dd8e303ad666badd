#pragma once

#include <QWidget>

namespace lumra::conversation {

// The "New messages" band above the oldest unread message.
class UnifiedNewMessagesWidget final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kText = QStringLiteral("New messages");
  static inline const QColor kBand{0x1B, 0x39, 0x52};

  explicit UnifiedNewMessagesWidget(QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
