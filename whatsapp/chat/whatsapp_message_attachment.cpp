/*
 * Shows one message's media as a single child widget that is discarded and built again whenever
 * the attachment state notifies. The constructor subscribes, starts the load and makes sure a
 * child exists; after that each notification runs rebuild(), which takes a fresh widget from
 * build(). With a fit box that is the compact preview from fitted(), otherwise a widget chosen by
 * message type, or placeholder() until a file is cached. Nothing carries over between builds: each
 * reads the message and its attachment state anew.
 */
#include "whatsapp/chat/whatsapp_message_attachment.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "conversation/attachments/audio_attachment.h"
#include "conversation/attachments/file_attachment.h"
#include "conversation/attachments/file_image_attachment.h"
#include "conversation/attachments/image_preview_attachment.h"
#include "conversation/attachments/video_attachment.h"
#include "core/assets/bootstrap_icons.h"
#include "core/chat_model/mapped_enum.h"
#include "core/chat_model/string_extension.h"
#include "core/fire_and_forget.h"
#include "core/ui/progress_indicator.h"
#include "core/ui/text_style.h"

namespace lumra::whatsapp {

namespace {

constexpr int kPreviewRadius = 4;
constexpr int kKindIconSize = 16;
constexpr int kKindGap = 4;

const char* kindGlyph(std::optional<MessageTypes> type) {
  switch (type.value_or(MessageTypes::unknown)) {
    case MessageTypes::voice:
      return "mic";
    case MessageTypes::document:
      return "file-earmark";
    case MessageTypes::video:
      return "camera-video";
    case MessageTypes::image:
    case MessageTypes::sticker:
      return "image";
    default:
      return "paperclip";
  }
}

// Media with no picture to show: the glyph of its kind and, when known, its file name, elided
// to fit `box`.
QWidget* kindView(std::optional<MessageTypes> type, const std::optional<CachedMedia>& media,
                  QSize box) {
  const auto& muted = core::ui::appTheme().colors.mutedForeground;
  auto* view = new QWidget;
  auto* row = new QHBoxLayout(view);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kKindGap);
  auto* icon = core::ui::makeLabel(core::BootstrapIcons::app().glyph(kindGlyph(type)),
                                   core::ui::TextSize::xs, muted, view);
  icon->setFont(core::BootstrapIcons::app().font(kKindIconSize));
  row->addWidget(icon);
  // What is left for the name beside the icon and gap: a box 120 wide leaves 120 - 16 - 4 = 100. A
  // box narrower than 36 leaves less than one icon width, so the glyph stands alone.
  const int room = box.width() - kKindIconSize - kKindGap;
  if (media && media->filename && room >= kKindIconSize) {
    // Created empty because the elision needs this label's own font metrics. Eliding in the middle
    // keeps the end of the name, and so its extension, in view.
    auto* name = core::ui::makeLabel(QString(), core::ui::TextSize::xs, muted, view);
    name->setText(name->fontMetrics().elidedText(*media->filename, Qt::ElideMiddle, room));
    row->addWidget(name);
  }
  row->addStretch();
  return view;
}

}  // namespace

WhatsappMessageAttachment::WhatsappMessageAttachment(conversation::MessageRowServices& services,
                                                     MessageModelStatePtr message,
                                                     std::optional<QSize> fitBox, QWidget* parent)
    : QWidget(parent), _services(services), _message(std::move(message)), _fitBox(fitBox) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (_fitBox) setMaximumSize(*_fitBox);
  auto& attachment = *_message->attachmentState();
  // Subscribed before the load starts, so a notification sent from within loadMedia() already
  // reaches rebuild().
  _subscription = attachment.addListener([this] { rebuild(); });
  // Started first, so a fetch under way shows as one from the first frame on.
  core::fireAndForget(attachment.loadMedia(), "loading WhatsApp media");
  // A notification during the load may have built the content already. Either way _content is not
  // null once the constructor returns.
  if (!_content) rebuild();
}

void WhatsappMessageAttachment::rebuild() {
  // Null on the first run, which delete accepts. Deleting a child widget also takes it out of the
  // layout, so the layout holds one item at a time.
  delete _content;
  _content = build();
  _content->setParent(this);
  layout()->addWidget(_content);
}

QWidget* WhatsappMessageAttachment::build() {
  const auto& attachment = *_message->attachmentState();
  const auto& media = attachment.cachedMedia();
  // Comes before the null check because fitted() deals with absent media itself.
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
  // Reached when the file is known but its type has no case above; a missing type is named "null"
  // in the label.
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

// A quote's preview: the picture itself for pictures, else the thumbnail, else the media's
// kind once its load ended; a video keeps the whole box.
QWidget* WhatsappMessageAttachment::fitted(const std::optional<CachedMedia>& media) {
  const auto& attachment = *_message->attachmentState();
  const auto type = _message->message().type;
  const bool picture = type == MessageTypes::image || type == MessageTypes::sticker;
  const auto& preview = attachment.previewBytes();
  QWidget* view = nullptr;
  // The order decides what wins: the cached file of a video or document is no picture, so those
  // fall through to the thumbnail and then the glyph. A thumbnail also goes before the progress
  // indicator, even during a fetch.
  if (media && picture)
    view = new conversation::PictureView(media->path, *_fitBox, kPreviewRadius);
  else if (preview)
    view = new conversation::PictureView(*preview, *_fitBox, kPreviewRadius);
  else if (attachment.isLoading())
    view = new core::ui::ProgressIndicator;
  else
    view = kindView(type, media, *_fitBox);
  view->setMaximumSize(*_fitBox);
  if (type == MessageTypes::video) {
    // Fixing both sizes keeps a video's preview from changing size when a rebuild swaps indicator,
    // thumbnail or glyph.
    setFixedSize(*_fitBox);
    view->setFixedSize(*_fitBox);
  }
  return view;
}

}  // namespace lumra::whatsapp
