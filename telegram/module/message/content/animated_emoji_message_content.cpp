/*
 * Shows an emoji message as text until its sticker picture is ready, then as that picture. The
 * first paint starts fetchPicture, which stores the image and asks for a new layout and a repaint;
 * after that, setData starts it again when the content changes. _generation numbers the fetches so
 * that only the latest one can set _picture.
 */
#include "telegram/module/message/content/animated_emoji_message_content.h"

#include <QPainter>
#include <QPointer>

#include "core/fire_and_forget.h"
#include "core/ui/chats_text_styles.h"
#include "telegram/engine/media/thumbnails.h"
#include "telegram/engine/tdlib/td_fields.h"
#include "telegram/engine/text/td_text.h"

namespace lumra::telegram {

namespace {

QFont emojiFont() {
  QFont font = core::ui::ChatsTextStyles(core::ui::appTheme()).message().message.font;
  // The font size follows kSize, the side of the picture that replaces the text.
  font.setPixelSize(qRound(AnimatedEmojiMessageContent::kSize));
  return font;
}

const nlohmann::json& emojiStickerOf(const nlohmann::json& content) {
  return td::objectField(td::objectField(content, "animated_emoji"), "sticker");
}

}  // namespace

AnimatedEmojiMessageContent::AnimatedEmojiMessageContent(MessageBubbleData data,
                                                         const MessageContentServices& services,
                                                         QWidget* parent)
    : MessageContentView(std::move(data), parent), _services(services) {
  setFont(emojiFont());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor AnimatedEmojiMessageContent::color() const {
  const auto& colors = core::ui::appTheme().colors;
  return _data.outgoing ? colors.secondary : colors.secondaryForeground;
}

void AnimatedEmojiMessageContent::setData(MessageBubbleData data) {
  // Compared first, since data is moved from in the next line.
  const bool changed = data.content != _data.content;
  MessageContentView::setData(std::move(data));
  if (!changed) return;
  updateGeometry();
  update();
  // Before the first paint nothing is fetched here, as paintEvent will ask with the content
  // current at that time.
  if (_asked)
    core::fireAndForget(fetchPicture(emojiStickerOf(_data.content), color(), ++_generation),
                        "AnimatedEmojiMessageContent");
}

QSize AnimatedEmojiMessageContent::sizeHint() const {
  if (!_picture.isNull()) return QSizeF(kSize, kSize).toSize();
  return fontMetrics().size(0, td::textAt(_data.content, {"emoji"}));
}

QCoro::Task<> AnimatedEmojiMessageContent::fetchPicture(nlohmann::json sticker, QColor color,
                                                        quint64 generation) {
  QPointer<AnimatedEmojiMessageContent> self(this);
  const auto files = _services.files;
  auto drawing = getStickerThumbnailWidget(files(), std::move(sticker), kSize, color);
  StickerThumbnail thumbnail = co_await std::move(drawing);
  // The widget may be deleted during the wait, so self is tested before any member is read. If
  // fetch 1 is still running when setData starts fetch 2, 1 no longer equals _generation and its
  // image is dropped.
  if (!self || generation != _generation || thumbnail.image.isNull()) co_return;
  _picture = std::move(thumbnail.image);
  // sizeHint changes from the text's size to kSize once _picture is set, so the layout has to ask
  // again.
  updateGeometry();
  update();
}

void AnimatedEmojiMessageContent::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!_picture.isNull()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(kSize, kSize)), _picture);
  } else {
    painter.setPen(color());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter,
                     td::textAt(_data.content, {"emoji"}));
  }
  if (_asked) return;
  // Asked for once the first frame is on screen.
  _asked = true;
  core::fireAndForget(fetchPicture(emojiStickerOf(_data.content), color(), ++_generation),
                      "AnimatedEmojiMessageContent");
}

}  // namespace lumra::telegram
