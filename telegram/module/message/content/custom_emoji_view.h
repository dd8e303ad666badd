#pragma once

#include <QImage>
#include <QWidget>
#include <cstdint>

#include "telegram/engine/text/formatted_text_spans.h"

namespace lumra::telegram {

// A custom emoji inside a text: a square of the text's font size, empty until its sticker is
// found and drawn, and empty for good when it cannot be. GUI thread only.
class CustomEmojiView final : public QWidget {
  Q_OBJECT
 public:
  CustomEmojiView(std::int64_t customEmojiId, int size, const CustomEmojiSource& source,
                  QWidget* parent = nullptr);

  std::int64_t customEmojiId() const { return _id; }
  bool isDrawn() const { return !_image.isNull(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QCoro::Task<> load(CustomEmojiSource source);

  std::int64_t _id;
  QImage _image;
};

}  // namespace lumra::telegram
