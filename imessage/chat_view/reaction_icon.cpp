/*
 * Draws one tapback as either a picture or a text. The constructor chooses by kind and fills at
 * most one of the two; `paintEvent` prefers the picture, falls back to the text, and draws nothing
 * when both are empty. Pictures are made once, for the pixel ratio at construction.
 */
#include "imessage/chat_view/reaction_icon.h"

#include <QImageReader>
#include <QPainter>

#include "core/assets/asset_images.h"
#include "core/utils/image_reading.h"

namespace lumra::imessage {

namespace {

using Kind = MessageReactionType::Kind;
namespace icons = core::assets::icons;

// Sizes are in units of an 18-pixel square.
qreal unit(int size) {
  return size / 18.0;
}

QPixmap tinted(const core::SvgGenImage& image, int size, const QColor& tint, qreal ratio) {
  const int side = qRound(14 * unit(size));
  return image.sharedSvg({side, side}, tint, ratio);
}

QPixmap sticker(const MessageReactionType& type, int size, qreal ratio) {
  // Without a local file the picture stays null and the widget paints nothing.
  const auto path = type.attachment ? type.attachment->absolutePath() : std::nullopt;
  if (!path) return {};
  // In device pixels: a size of 18 at ratio 2 gives 34, which the ratio set on the pixmap turns
  // back into 17 logical units.
  const int side = qRound(17 * unit(size) * ratio);
  QImageReader reader(*path);
  core::nameImageFormat(reader);
  reader.setAutoTransform(true);
  const QSize full = reader.size();
  // Set before reading, so the picture is scaled as it is decoded: 200 by 100 becomes 34 by 17.
  // The box is square, so a picture turned by its orientation still fits.
  if (full.isValid()) reader.setScaledSize(full.scaled(side, side, Qt::KeepAspectRatio));
  QPixmap picture = QPixmap::fromImage(reader.read());
  picture.setDevicePixelRatio(ratio);
  return picture;
}

}  // namespace

ReactionIcon::ReactionIcon(const MessageReactionType& type, int size, QWidget* parent)
    : QWidget(parent), _size(size) {
  setFixedSize(size, size);
  const qreal ratio = devicePixelRatioF();
  switch (type.kind) {
    case Kind::love:
      _picture = tinted(icons::heartReaction, size, kLoveTint, ratio);
      break;
    case Kind::laugh:
      _picture = tinted(icons::hahaReaction, size, kTint, ratio);
      break;
    case Kind::emphasize:
      _picture = tinted(icons::emphasizeReaction, size, kTint, ratio);
      break;
    case Kind::question:
      _picture = tinted(icons::questionReaction, size, kTint, ratio);
      break;
    case Kind::like:
      _text = QStringLiteral("👍");
      break;
    case Kind::dislike:
      _text = QStringLiteral("👎");
      break;
    case Kind::customEmoji:
      _text = type.emoji;
      break;
    case Kind::customSticker:
      _picture = sticker(type, size, ratio);
      break;
  }
}

void ReactionIcon::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!_picture.isNull()) {
    const QSizeF logical = _picture.deviceIndependentSize();
    painter.drawPixmap(QPointF((_size - logical.width()) / 2, (_size - logical.height()) / 2),
                       _picture);
    return;
  }
  if (_text.isEmpty()) return;
  const qreal u = unit(_size);
  QFont font = painter.font();
  // A font's pixel size must be above zero, hence the floor of 1 for tiny widgets.
  font.setPixelSize(qMax(1, qRound(14 * u)));
  painter.setFont(font);
  // A line 0.9 of the font size tall, 4 units below the top.
  const qreal lineHeight = 0.9 * font.pixelSize();
  painter.drawText(QRectF(0, 4 * u, _size, lineHeight), Qt::AlignCenter | Qt::TextDontClip, _text);
}

}  // namespace lumra::imessage
