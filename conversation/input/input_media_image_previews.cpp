/*
 * Both constructors pass their source, a path or raw bytes, to the picture view with the same
 * height and corner radius, so pending pictures look alike wherever they come from.
 */
#include "conversation/input/input_media_image_previews.h"

#include "core/ui/theme.h"

namespace lumra::conversation {

InputMediaFileImagePreview::InputMediaFileImagePreview(const QString& file, QWidget* parent)
    : PictureView(file, heightBox(kInputMediaPictureHeight), core::ui::appTheme().radiusSm(),
                  parent) {}

InputMediaMemoryImagePreview::InputMediaMemoryImagePreview(const QByteArray& bytes, QWidget* parent)
    : PictureView(bytes, heightBox(kInputMediaPictureHeight), core::ui::appTheme().radiusSm(),
                  parent) {}

}  // namespace lumra::conversation
