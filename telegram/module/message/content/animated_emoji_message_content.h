#pragma once

#include <QImage>

#include "telegram/module/message/content/message_content_services.h"
#include "telegram/module/message/content/message_content_view.h"

namespace lumra::telegram {

// A large emoji: its text at first, in the secondary colour for the user's own message and
// the secondary foreground otherwise; once drawn, it asks for the animated emoji sticker's
// picture in that colour and shows it when it arrives. Another content keeps what shows until
// the new picture is there.
class AnimatedEmojiMessageContent final : public MessageContentView {
  Q_OBJECT
 public:
  static constexpr qreal kSize = 61.5;

  AnimatedEmojiMessageContent(MessageBubbleData data, const MessageContentServices& services,
                              QWidget* parent = nullptr);
  void setData(MessageBubbleData data) override;

  bool showsPicture() const { return !_picture.isNull(); }
  QColor color() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> fetchPicture(nlohmann::json sticker, QColor color, quint64 generation);

  MessageContentServices _services;
  QImage _picture;
  bool _asked = false;
  quint64 _generation = 0;
};

}  // namespace lumra::telegram
