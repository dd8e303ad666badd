#pragma once

#include "conversation/attachments/picture_view.h"

namespace lumra::conversation {

// The placeholder of media still downloading: its preview picture, 240 high, with a progress
// indicator always over it. GUI thread only.
class ImagePreviewAttachment final : public PictureView {
  Q_OBJECT
 public:
  static constexpr int kHeight = 240;

  explicit ImagePreviewAttachment(QByteArray bytes, QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
