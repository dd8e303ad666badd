#pragma once

#include <QWidget>
#include <optional>

namespace lumra::conversation {

// A message that cannot be shown: a muted note where its content would be.
class UnifiedNoticeMessageWidget : public QWidget {
  Q_OBJECT
 public:
  explicit UnifiedNoticeMessageWidget(const QString& notice, QWidget* parent = nullptr);
};

// A message its sender took back.
class UnifiedDeletedMessageWidget final : public UnifiedNoticeMessageWidget {
  Q_OBJECT
 public:
  static inline const QString kText = QStringLiteral("Message was deleted");

  explicit UnifiedDeletedMessageWidget(QWidget* parent = nullptr)
      : UnifiedNoticeMessageWidget(kText, parent) {}
};

// A message of a type this app cannot draw, named by its type ("null" when it has none).
class UnifiedUnsupportedMessageWidget final : public UnifiedNoticeMessageWidget {
  Q_OBJECT
 public:
  explicit UnifiedUnsupportedMessageWidget(const std::optional<QString>& messageType,
                                           QWidget* parent = nullptr)
      : UnifiedNoticeMessageWidget(
            QStringLiteral("Unsupported message: ") + messageType.value_or(QStringLiteral("null")),
            parent) {}
};

}  // namespace lumra::conversation
