#pragma once

#include <QSize>
#include <QWidget>
#include <optional>

#include "conversation/messages/message_row_services.h"
#include "whatsapp/module/message_model_state.h"

namespace lumra::whatsapp {

// The media of a WhatsApp message, drawn by its type once its file is known; before that its
// thumbnail, else a small progress indicator. Built, it asks for the file (once per message)
// and follows the attachment state while it lives. With `fitBox` it is a small preview
// fitted into that box, as a quote shows it: the picture, else the thumbnail, else, once the
// fetch ended, the glyph of the media's kind with its file name. GUI thread only.
class WhatsappMessageAttachment final : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kStickerSize = 120;
  static constexpr int kVideoMaxHeight = 240;
  static constexpr auto kNotSupported = " is not supported yet";

  // `message` has media.
  WhatsappMessageAttachment(conversation::MessageRowServices& services,
                            MessageModelStatePtr message, std::optional<QSize> fitBox = {},
                            QWidget* parent = nullptr);

  QWidget* content() const { return _content; }

 private:
  void rebuild();
  QWidget* build();
  QWidget* placeholder();
  QWidget* fitted(const std::optional<CachedMedia>& media);

  conversation::MessageRowServices& _services;
  MessageModelStatePtr _message;
  std::optional<QSize> _fitBox;
  QWidget* _content = nullptr;
  core::Subscription _subscription;
};

}  // namespace lumra::whatsapp
