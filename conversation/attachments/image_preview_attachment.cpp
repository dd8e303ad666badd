/*
 * Feeds encoded preview bytes to PictureView and pins its progress indicator, which stays over the
 * shown picture but goes when decoding fails.
 */
#include "conversation/attachments/image_preview_attachment.h"

namespace lumra::conversation {

namespace {
constexpr int kPreviewRadius = 8;
}

ImagePreviewAttachment::ImagePreviewAttachment(QByteArray bytes, QWidget* parent)
    : PictureView(std::move(bytes), heightBox(kHeight), kPreviewRadius, parent) {
  setProgressAlways(true);
}

}  // namespace lumra::conversation
