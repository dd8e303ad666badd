#pragma once

#include "platform/video_thumbnails/video_thumbnails.h"

namespace lumra::platform {

// Linux stand-in for the system's facility: plays the video muted with Qt Multimedia, takes
// its first frame and writes it scaled down. GUI thread.
class MultimediaVideoThumbnails final : public VideoThumbnails {
 public:
  QCoro::Task<bool> generate(Request request) override;
};

}  // namespace lumra::platform
