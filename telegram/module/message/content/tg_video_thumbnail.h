#pragma once

#include <nlohmann/json.hpp>

#include "telegram/module/message/content/media_box.h"
#include "telegram/module/message/content/message_content_services.h"

namespace lumra::telegram {

class ContentDownload;

// The still thumbnail of a video or video note while the video is not local yet: a box of the
// thumbnail's own shape, empty until its file is downloaded, then the picture (a tap does
// nothing). It keeps the thumbnail it was made with. GUI thread only.
class TgVideoThumbnail final : public QWidget {
  Q_OBJECT
 public:
  TgVideoThumbnail(nlohmann::json thumbnail, const MessageContentServices& services,
                   QWidget* parent = nullptr);

  MediaBox& box() const { return *_box; }
  // The local picture; empty until downloaded.
  const QString& path() const { return _path; }

 private:
  MediaBox* _box;
  QString _path;
};

}  // namespace lumra::telegram
