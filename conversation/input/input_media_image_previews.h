#pragma once

#include "conversation/attachments/picture_view.h"

namespace lumra::conversation {

// The height pending pictures show at: the preview strip's inner height.
inline constexpr int kInputMediaPictureHeight = 42;

// A pending picture file, at the strip's height with its own aspect ratio.
class InputMediaFileImagePreview final : public PictureView {
  Q_OBJECT
 public:
  explicit InputMediaFileImagePreview(const QString& file, QWidget* parent = nullptr);
};

// A pending pasted picture, at the strip's height with its own aspect ratio.
class InputMediaMemoryImagePreview final : public PictureView {
  Q_OBJECT
 public:
  explicit InputMediaMemoryImagePreview(const QByteArray& bytes, QWidget* parent = nullptr);
};

}  // namespace lumra::conversation
