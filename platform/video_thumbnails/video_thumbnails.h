#pragma once

#include <QCoroTask>
#include <QString>

namespace lumra::platform {

// The system's video-thumbnail facility: renders a still of a local video file into an image
// file. GUI thread.
class VideoThumbnails {
 public:
  struct Request {
    QString videoPath;
    QString destinationPath;
    // The thumbnail fits into width × height, keeping the video's proportions.
    int width = 0;
    int height = 0;
    // An image format name such as "jpeg", and its quality from 0 to 100.
    QString format;
    int quality = 0;
  };

  virtual ~VideoThumbnails() = default;
  // True once the thumbnail is written; false when no still could be taken from the video.
  virtual QCoro::Task<bool> generate(Request request) = 0;
};

}  // namespace lumra::platform
