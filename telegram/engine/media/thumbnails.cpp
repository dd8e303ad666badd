/*
 * Turns TDLib thumbnails, stickers and photos into images by downloading the file first and
 * drawing it afterwards. The coroutines take a file id from the JSON, await the downloader for a
 * local path and hand that to one shared drawing helper, which answers an unreadable picture with
 * a null image. Stickers reuse the thumbnail path and add their emoji to its result. Embedded
 * minithumbnails carry their own bytes, so they are painted at once without a task.
 */
#include "telegram/engine/media/thumbnails.h"

#include <QPainter>
#include <QPainterPath>

#include "core/utils/image_reading.h"
#include "telegram/engine/media/file_downloader.h"
#include "telegram/engine/media/photo_sizes.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/tdlib_core_exception.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

using nlohmann::json;

namespace {

const QColor kMinithumbnailBackground(0x6B, 0x72, 0x80);

QImage drawn(const QString& path, std::optional<qreal> size, bool recolour,
             std::optional<QColor> color) {
  QImage picture(path);
  if (picture.isNull()) return {};
  // A missing size, or one that rounds to 0 or less, leaves the picture at its own size; 13.5
  // gives a side of 14.
  const int side = size ? qRound(*size) : 0;
  if (side > 0)
    picture = picture.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // The composition modes below work on alpha, so a picture without an alpha channel, such as a
  // JPEG, gets one first.
  picture = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (color) {
    QPainter painter(&picture);
    // SourceIn replaces every pixel's colour and keeps the picture's alpha as the shape.
    // DestinationIn keeps the pixels and multiplies their alpha by the colour's: an opaque colour
    // changes nothing, alpha 128 leaves about half.
    painter.setCompositionMode(recolour ? QPainter::CompositionMode_SourceIn
                                        : QPainter::CompositionMode_DestinationIn);
    painter.fillRect(picture.rect(), *color);
  }
  return picture.convertToFormat(QImage::Format_ARGB32);
}

// Wraps a result known at once as a task, because getStickerThumbnailWidget is no coroutine and
// must return a task on each path.
QCoro::Task<StickerThumbnail> ready(StickerThumbnail thumbnail) {
  co_return thumbnail;
}

// The emoji stays for a picture in a format nothing here draws (animated stickers).
QCoro::Task<StickerThumbnail> pictureOf(QCoro::Task<QImage> drawing, QString emoji) {
  // A failed download is rethrown here, so the emoji stands in for undrawable pictures but not for
  // failed downloads.
  QImage image = co_await std::move(drawing);
  co_return StickerThumbnail{std::move(image), std::move(emoji)};
}

}  // namespace

QCoro::Task<QImage> getThumbnailWidget(FileDownloader& files, json thumbnail,
                                       std::optional<qreal> size, bool recolour,
                                       std::optional<QColor> color) {
  auto downloading =
      files.download(td::idOf(td::objectAt(thumbnail, {"file"})), kThumbnailDownloadPriority);
  const QString path = co_await std::move(downloading);
  co_return drawn(path, size, recolour, color);
}

QCoro::Task<StickerThumbnail> getStickerThumbnailWidget(FileDownloader& files,
                                                        std::optional<json> sticker,
                                                        std::optional<qreal> size,
                                                        std::optional<QColor> repaintColor) {
  if (!sticker) return ready(StickerThumbnail{});
  const json& thumbnail = td::objectAt(*sticker, {"thumbnail"});
  if (!thumbnail.is_object()) return ready(StickerThumbnail{{}, td::textAt(*sticker, {"emoji"})});
  const json& fullType = td::objectAt(*sticker, {"full_type"});
  // The type test comes first because value() throws on anything but an object. For other stickers
  // a repaint colour can only fade the picture.
  const bool recolour = td::typeOf(fullType) == "stickerFullTypeCustomEmoji" &&
                        fullType.value("needs_repainting", false);
  // The sticker parameter ends when this function returns; getThumbnailWidget takes the thumbnail
  // by value, so the running task has its own copy.
  return pictureOf(getThumbnailWidget(files, thumbnail, size, recolour, repaintColor),
                   td::textAt(*sticker, {"emoji"}));
}

QCoro::Task<std::optional<QImage>> getMinimalPhotoSizeWidget(FileDownloader& files, json photo) {
  const auto smallest = SmallestPhotoSize::smallest(td::objectAt(photo, {"sizes"}));
  if (!smallest) co_return std::nullopt;
  auto downloading =
      files.download(td::idOf(td::objectAt(*smallest, {"photo"})), kThumbnailDownloadPriority);
  const QString path = co_await std::move(downloading);
  // An unreadable file yields a filled optional holding a null image; the empty optional is kept
  // for a photo without sizes.
  co_return drawn(path, 14, false, std::nullopt);
}

QImage MinithumbnailSpan::asWidget(const json& minithumbnail, qreal size, qreal radius) {
  // At least 1, since an image of side 0 is null and cannot be painted on.
  const int side = qMax(1, qRound(size));
  QImage box(side, side, QImage::Format_ARGB32_Premultiplied);
  box.fill(Qt::transparent);
  QPainter painter(&box);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
  // Set before both the grey fill and the picture, so the corners of each stay transparent.
  painter.setClipPath(clip);
  painter.fillRect(box.rect(), kMinithumbnailBackground);
  const QImage picture =
      core::decodeImage(QByteArray::fromBase64(td::textAt(minithumbnail, {"data"}).toLatin1()));
  if (!picture.isNull()) {
    // Cover the box: scale to fill, crop the overflow around the centre.
    const QImage filled = picture.scaled(side, side, Qt::KeepAspectRatioByExpanding,
                                         Qt::SmoothTransformation);
    // With side 30, a 90 × 60 picture is scaled to 45 × 30 and drawn at x = (30 - 45) / 2 = -7, y
    // = 0; the box cuts off what sticks out.
    painter.drawImage(QPoint((side - filled.width()) / 2, (side - filled.height()) / 2), filled);
  }
  return box;
}

QCoro::Task<std::optional<QString>> DownloadFile::download(FileDownloader& files, json file) {
  // The await is inside the try, so a refusal during the download is caught too. Exceptions of
  // other types still reach the caller.
  try {
    auto downloading = files.download(td::idOf(file), kFileDownloadPriority);
    co_return co_await std::move(downloading);
  } catch (const TdlibCoreException&) {
    co_return std::nullopt;
  }
}

}  // namespace lumra::telegram
