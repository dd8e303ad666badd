/*
 * Shows a sticker at a fixed height, with a widget chosen by its format: a Lottie animation, a
 * still picture or a muted clip. The constructor sets up the box and starts the download;
 * showFile() then builds the widget from the file's path and the current data. A file that cannot
 * be loaded as an animation or picture leaves the box's content as it was.
 */
#include "telegram/module/message/content/sticker_message_content.h"

#include <QPainter>
#include <QVBoxLayout>
#include <rlottie.h>

#include "core/logging/app_logger.h"
#include "core/ui/painting.h"
#include "core/ui/theme.h"
#include "core/utils/image_reading.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/animation_message_content.h"
#include "telegram/module/message/content/media_box.h"
#include "telegram/module/message/content/micro_player.h"
#include "telegram/module/message/content/tgs_animation.h"

namespace lumra::telegram {

namespace {

const nlohmann::json& stickerOf(const nlohmann::json& content) {
  return td::objectField(content, "sticker");
}

MediaShape stickerShapeOf(const nlohmann::json& sticker) {
  const qreal ratio = MediaShape::ratioOf(double(td::int64Field(sticker, "width")),
                                          double(td::int64Field(sticker, "height")));
  const int height = StickerMessageContent::kMaxHeight;
  return {ratio, QSizeF(height * ratio, height).toSize()};
}

// A still picture covering its box, corners rounded.
class CoverPicture final : public QWidget {
 public:
  explicit CoverPicture(QImage image) : _image(std::move(image)) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    core::ui::paintCover(painter, QRectF(rect()), _image, kMediaRadius);
  }

 private:
  QImage _image;
};

}  // namespace

StickerMessageContent::StickerMessageContent(MessageBubbleData data,
                                             const MessageContentServices& services,
                                             QWidget* parent)
    : FileContentView(std::move(data), services, QStringLiteral("StickerMessageContent"),
                      ContentDownload::OnFailure::retry, OnChange::keepOldFile, parent),
      _media(new MediaBox(stickerShapeOf(stickerOf(_data.content)), this)) {
  // The same radius as the picture and clip get, so the corners do not change when the file
  // replaces the fill.
  _media->setPlaceholderFill(kMediaRadius, core::ui::appTheme().colors.secondary);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_media, 0, Qt::AlignLeft);
  startDownload();
}

const nlohmann::json& StickerMessageContent::mediaOf(const nlohmann::json& content) const {
  return content;
}

std::int64_t StickerMessageContent::fileIdOf(const nlohmann::json& content) const {
  // Two levels share a name: the content's "sticker" is the sticker object, and that object's own
  // "sticker" is its file.
  return td::idOf(td::objectField(stickerOf(content), "sticker"));
}

void StickerMessageContent::showPlaceholder() {
  _media->setContent(nullptr);
}

void StickerMessageContent::showFile(const QString& path) {
  const auto& sticker = stickerOf(_data.content);
  // Set again because the data may have changed since construction. Doing it here keeps the box's
  // former shape until the new file is there to fill it.
  _media->setShape(stickerShapeOf(sticker));
  const auto format = td::typeOf(td::objectField(sticker, "format"));
  if (format == "stickerFormatTgs") {
    std::unique_ptr<rlottie::Animation> animation;
    // The returned text is the error, empty on success; the animation comes back through the
    // second argument.
    const QString failure = LottieView::load(path, animation);
    if (!failure.isEmpty()) {
      services().logger.w(QStringLiteral("StickerMessageContent ") + failure);
      return;
    }
    _media->setContent(new LottieView(std::move(animation)));
  } else if (format == "stickerFormatWebp") {
    QImage image = core::readImage(path);
    // A null image means the file could not be read.
    if (!image.isNull()) _media->setContent(new CoverPicture(std::move(image)));
  } else if (format == "stickerFormatWebm") {
    // Stays at rest until tapped, as MicroPlayer does not start by itself. A format that matches
    // no branch changes only the box's shape.
    _media->setContent(new MicroPlayer(path, kMediaRadius));
  }
}

}  // namespace lumra::telegram
