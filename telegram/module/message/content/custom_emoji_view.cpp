/*
 * Finds a custom emoji's sticker and draws it to an image in one coroutine started by the
 * constructor, then paints that image over the whole widget.
 */
#include "telegram/module/message/content/custom_emoji_view.h"

#include <QPainter>
#include <QPointer>

#include "core/fire_and_forget.h"

namespace lumra::telegram {

CustomEmojiView::CustomEmojiView(std::int64_t customEmojiId, int size,
                                 const CustomEmojiSource& source, QWidget* parent)
    : QWidget(parent), _id(customEmojiId) {
  setFixedSize(size, size);
  core::fireAndForget(load(source), "custom emoji");
}

// Takes the source by value, so the coroutine keeps its own copy while it waits.
QCoro::Task<> CustomEmojiView::load(CustomEmojiSource source) {
  QPointer<CustomEmojiView> self(this);
  const std::int64_t id = _id;
  const int size = width();
  auto finding = source.findSticker(id);
  const auto sticker = co_await std::move(finding);
  // The view may be deleted during either wait, so `self` is checked after both before a member is
  // touched.
  if (!self || !sticker) co_return;
  auto drawing = source.drawSticker(*sticker, size);
  QImage image = co_await std::move(drawing);
  if (!self) co_return;
  _image = std::move(image);
  update();
}

void CustomEmojiView::paintEvent(QPaintEvent*) {
  if (_image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(rect()), _image);
}

}  // namespace lumra::telegram
