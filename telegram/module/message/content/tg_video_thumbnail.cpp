/*
 * Stands in for a video with its still picture. The box takes its proportions from the thumbnail
 * record at once, so the layout holds its place before the download brings the picture.
 */
#include "telegram/module/message/content/tg_video_thumbnail.h"

#include <QVBoxLayout>

#include "conversation/attachments/file_image_attachment.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/module/message/content/content_download.h"

namespace lumra::telegram {

TgVideoThumbnail::TgVideoThumbnail(nlohmann::json thumbnail,
                                   const MessageContentServices& services, QWidget* parent)
    : QWidget(parent),
      _box(new MediaBox(MediaShape::ofPixels(int(td::int64Field(thumbnail, "width")),
                                             int(td::int64Field(thumbnail, "height"))),
                        this)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  column->addWidget(_box);
  auto* download = new ContentDownload(
      services, QStringLiteral("TgVideoThumbnail"), ContentDownload::OnFailure::report,
      [this](const QString& path) {
        // Set together with the picture, so a non-empty path() means the box has been filled.
        _path = path;
        _box->setContent(new conversation::FileImageAttachment(path, [] {}));
      },
      this);
  // Started last, once the box the callback fills is in place.
  download->start(td::idOf(td::objectField(thumbnail, "file")));
}

}  // namespace lumra::telegram
