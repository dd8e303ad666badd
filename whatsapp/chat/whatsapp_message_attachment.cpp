#include "whatsapp/chat/whatsapp_message_attachment.h"

#include <QVBoxLayout>

#include "conversation/attachments/audio_attachment.h"
#include "conversation/attachments/file_attachment.h"
#include "conversation/attachments/file_image_attachment.h"
#include "conversation/attachments/image_preview_attachment.h"
#include "conversation/attachments/video_attachment.h"
#include "core/chat_model/mapped_enum.h"
#include "core/chat_model/string_extension.h"
#include "core/fire_and_forget.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/text_style.h"

namespace lumra::whatsapp {

namespace {

constexpr int kPreviewRadius = 4;

}  // namespace

WhatsappMessageAttachment::WhatsappMessageAttachment(conversation::MessageRowServices& services,
                                                     MessageModelStatePtr message,
                                                     std::optional<QSize> fitBox, QWidget* parent)
    : QWidget(parent), _services(services), _message(std::move(message)), _fitBox(fitBox) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (_fitBox) setMaximumSize(*_fitBox);
  auto& attachment = *_message->attachmentState();
  _subscription = attachment.addListener([this] { rebuild(); });
  rebuild();
  core::fireAndForget(attachment.loadMedia(), "loading WhatsApp media");
}

void WhatsappMessageAttachment::rebuild() {
  delete _content;
  _content = build();
  _content->setParent(this);
  layout()->addWidget(_content);
}

QWidget* WhatsappMessageAttachment::build() {
  const auto& attachment = *_message->attachmentState();
  const auto& media = attachment.cachedMedia();
  if (_fitBox) return fitted(media);
  if (!media) return placeholder();
  const auto type = _message->message().type;
  switch (type.value_or(MessageTypes::unknown)) {
    case MessageTypes::image:
      return new conversation::FileImageAttachment(media->path);
    case MessageTypes::voice:
      return new conversation::AudioAttachment(media->path);
    case MessageTypes::sticker: {
      auto* sticker = new conversation::PictureView(media->path, {kStickerSize, kStickerSize}, 0);
      sticker->setAttribute(Qt::WA_TransparentForMouseEvents);
      return sticker;
    }
    case MessageTypes::document:
      return new conversation::FileAttachment(_services.urlOpener, media->path,
                                              media->filename.value_or(QStringLiteral("File")),
                                              media->filesize.value_or(0));
    case MessageTypes::video:
      return new conversation::VideoAttachment(media->path, placeholder(), 1, kVideoMaxHeight);
    default:
      break;
  }
  const QString name = type ? core::enumName(*type) : QStringLiteral("null");
  return core::ui::makeLabel(core::capitalize(name) + QLatin1String(kNotSupported),
                             core::ui::TextSize::xs, core::ui::appTheme().colors.mutedForeground,
                             nullptr);
}

QWidget* WhatsappMessageAttachment::placeholder() {
  const auto& preview = _message->attachmentState()->previewBytes();
  if (preview) return new conversation::ImagePreviewAttachment(*preview);
  return new core::ui::ProgressIndicator;
}

// A quote's preview: the picture itself for pictures, else the thumbnail; a video keeps the
// whole box.
QWidget* WhatsappMessageAttachment::fitted(const std::optional<CachedMedia>& media) {
  const auto type = _message->message().type;
  const bool picture = type == MessageTypes::image || type == MessageTypes::sticker;
  const auto& preview = _message->attachmentState()->previewBytes();
  QWidget* view = nullptr;
  if (media && picture)
    view = new conversation::PictureView(media->path, *_fitBox, kPreviewRadius);
  else if (preview)
    view = new conversation::PictureView(*preview, *_fitBox, kPreviewRadius);
  else
    view = new core::ui::ProgressIndicator;
  view->setMaximumSize(*_fitBox);
  if (type == MessageTypes::video) {
    setFixedSize(*_fitBox);
    view->setFixedSize(*_fitBox);
  }
  return view;
}

}  // namespace lumra::whatsapp
