#pragma once

#include "telegram/module/message/content/message_content_view.h"

class QLabel;

namespace lumra::telegram {

// A content kind without a view of its own: its TDLib type and " is not supported yet".
class UnsupportedMessageContent final : public MessageContentView {
  Q_OBJECT
 public:
  explicit UnsupportedMessageContent(MessageBubbleData data, QWidget* parent = nullptr);
  void setData(MessageBubbleData data) override;
  QString text() const;

 private:
  QLabel* _label;
};

// An extra-small muted label, as the content views' small print.
QLabel* smallMutedLabel(QWidget* parent);

}  // namespace lumra::telegram
