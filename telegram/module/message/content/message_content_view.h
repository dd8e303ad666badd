#pragma once

#include <QWidget>

#include "telegram/module/message/content/message_bubble_data.h"

namespace lumra::telegram {

// A Telegram message's content view. It lives as long as its message's row shows that
// message: a row rebuilt for the same message hands it the new data instead of making
// another. GUI thread only.
class MessageContentView : public QWidget {
 public:
  explicit MessageContentView(MessageBubbleData data, QWidget* parent = nullptr)
      : QWidget(parent), _data(std::move(data)) {}

  const MessageBubbleData& data() const { return _data; }
  // The row was rebuilt with `data`; a view whose media changed fetches the new one.
  virtual void setData(MessageBubbleData data) { _data = std::move(data); }

 protected:
  MessageBubbleData _data;
};

}  // namespace lumra::telegram
