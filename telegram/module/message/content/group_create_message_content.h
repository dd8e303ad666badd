#pragma once

#include "telegram/module/message/content/message_content_view.h"

class QLabel;

namespace lumra::telegram {

// "Created the group " and the group's title in double quotes, muted.
class GroupCreateMessageContent final : public MessageContentView {
  Q_OBJECT
 public:
  explicit GroupCreateMessageContent(MessageBubbleData data, QWidget* parent = nullptr);
  void setData(MessageBubbleData data) override;
  QString text() const;

 private:
  QLabel* _label;
};

}  // namespace lumra::telegram
