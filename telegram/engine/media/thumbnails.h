#pragma once

#include <QColor>
#include <QCoroTask>
#include <QImage>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumra::telegram {

class FileDownloader;

// Priorities of the downloads behind small pictures and behind whole files.
inline constexpr int kThumbnailDownloadPriority = 3;
inline constexpr int kFileDownloadPriority = 5;

// A TDLib thumbnail's file, downloaded and drawn `size` square (its own size without one).
// With a colour, `recolour` paints the picture's shape in it; otherwise the colour's opacity
// only fades it. A failed download fails the task.
QCoro::Task<QImage> getThumbnailWidget(FileDownloader& files, nlohmann::json thumbnail,
                                       std::optional<qreal> size, bool recolour = false,
                                       std::optional<QColor> color = std::nullopt);

// A sticker's picture and its emoji, shown as text when there is no picture (no thumbnail, or
// one nothing here can draw); both empty without sticker.
struct StickerThumbnail {
  QImage image;
  QString emoji;
};

// Custom emoji that need repainting take `repaintColor` as their colour.
QCoro::Task<StickerThumbnail> getStickerThumbnailWidget(
    FileDownloader& files, std::optional<nlohmann::json> sticker,
    std::optional<qreal> size = std::nullopt, std::optional<QColor> repaintColor = std::nullopt);

// The smallest size of a TDLib photo at 14 × 14; nothing for a photo without sizes.
QCoro::Task<std::optional<QImage>> getMinimalPhotoSizeWidget(FileDownloader& files,
                                                             nlohmann::json photo);

// The blurred picture TDLib embeds in media, drawn at once: a grey `size` square covered by
// the picture, with rounded corners.
struct MinithumbnailSpan {
  static QImage asWidget(const nlohmann::json& minithumbnail, qreal size, qreal radius = 3);
};

struct DownloadFile {
  // The local path of a TDLib file; nothing when TDLib refuses it.
  static QCoro::Task<std::optional<QString>> download(FileDownloader& files, nlohmann::json file);
};

}  // namespace lumra::telegram
