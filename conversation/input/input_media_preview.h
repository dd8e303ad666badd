#pragma once

#include <QScrollArea>
#include <functional>
#include <vector>

#include "conversation/input/input_media_item.h"

namespace lumra::conversation {

// The strip above the input with the attachments waiting for the next message, in order, each
// with a button that removes it. It only draws and reports; the chat view owns the items.
class InputMediaPreview final : public QScrollArea {
  Q_OBJECT
 public:
  static constexpr int kHeight = 50;

  InputMediaPreview(std::vector<InputMediaItem> items,
                    std::function<void(const InputMediaItem&)> onRemove, QWidget* parent = nullptr);

  // The preview an item shows: a picture for a file whose extension is exactly one of the
  // lower-case picture extensions and for pasted bytes, a file card otherwise.
  static QWidget* previewOf(const InputMediaItem& item);
  static bool isPictureFile(const QString& path);
};

}  // namespace lumra::conversation
