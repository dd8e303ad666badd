#pragma once

#include <QString>

#include "platform/connectivity/connectivity.h"
#include "platform/video_thumbnails/video_thumbnails.h"
#include "telegram/engine/accounts/tdlib_parameters.h"

namespace lumra::telegram {

class TdlibReceiveManager;

// What starting an account needs of the process. The pointed-to objects outlive every account.
struct TdlibEnvironment {
  TdlibReceiveManager* receive = nullptr;
  QString dylibPath;  // TDLib's JSON library
  platform::Connectivity* connectivity = nullptr;
  platform::VideoThumbnails* videoThumbnails = nullptr;
  TdlibParametersSource parameters;
};

}  // namespace lumra::telegram
