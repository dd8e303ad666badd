#pragma once

#include <QDateTime>
#include <QWidget>

namespace lumra::conversation {

// The day above the first message of a day, centred and muted.
class UnifiedDateSeparatorChatWidget final : public QWidget {
  Q_OBJECT
 public:
  UnifiedDateSeparatorChatWidget(const QDateTime& date, const QString& shortDatePattern,
                                 QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
