#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>

#include "core/chat_model/send_later_message.h"

namespace lumra::conversation {

// "Scheduled for" and the time a scheduled message goes out, " (if no reply)" for that type;
// pressing it changes the time.
class ScheduledMessageTimeWidget final : public QAbstractButton {
  Q_OBJECT
 public:
  static inline const QColor kAccent{31, 143, 255};

  ScheduledMessageTimeWidget(const QDateTime& sendDate, core::SendLaterMessageType type,
                             QWidget* parent = nullptr);

  static QString timeText(const QDateTime& sendDate, core::SendLaterMessageType type);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The mark of a scheduled message that could not be sent.
class ScheduledMessageFailedWidget final : public QLabel {
  Q_OBJECT
 public:
  static inline const QString kText = QStringLiteral("Failed to send");

  explicit ScheduledMessageFailedWidget(QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
