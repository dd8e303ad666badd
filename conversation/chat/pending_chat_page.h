#pragma once

#include <QWidget>

namespace lumra::conversation {

// The chat page of a messenger whose own chat view is not in this build.
class PendingChatPage final : public QWidget {
  Q_OBJECT
 public:
  static inline const QString kText =
      QStringLiteral("Messages of this chat are not shown in this build");

  explicit PendingChatPage(QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
