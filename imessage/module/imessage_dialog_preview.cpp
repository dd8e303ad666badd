/*
 * Turns a message into the line shown under a chat's title, once as plain text and once as rich
 * HTML. The plain text and what the rich line needs are copied out of the message at once; the
 * HTML is put together only when the span builder is called. A picture is then decoded and cropped
 * on a pool thread and embedded as a PNG, so the builder no longer needs the message.
 */
#include "imessage/module/imessage_dialog_preview.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QtConcurrent>
#include <QCoroFuture>

#include "core/utils/image_reading.h"
#include "imessage/module/imessage_object_id.h"

namespace lumra::imessage {

namespace {

constexpr int kThumbnailSide = 16;
constexpr qreal kThumbnailRadius = 2;

// The result points into the message's own list and is good only as long as that list; attachments
// without a path are passed over.
const AttachmentModel* firstFile(const MessageModel& message) {
  if (!message.attachments) return nullptr;
  for (const auto& attachment : *message.attachments)
    if (attachment.filePath) return &attachment;
  return nullptr;
}

QString styled(const QString& text, const core::ui::ChatTextStyle& style) {
  // The escaped text goes in last, so a "%1" typed in a message is not taken for a place marker.
  return QStringLiteral("<span style=\"color:%1; font-weight:%2\">%3</span>")
      .arg(style.color.name(QColor::HexArgb))
      .arg(style.font.weight())
      .arg(text.toHtmlEscaped());
}

// The picture cropped to cover the square, corners rounded; empty when it cannot be read.
QByteArray thumbnailPng(const QString& path) {
  QImageReader reader(path);
  core::nameImageFormat(reader);
  const QSize size = reader.size();
  // A 4000x3000 photo is asked for at 21x16, its short side filling the square. Without a known
  // size the picture is read whole and shrunk below.
  if (size.isValid())
    reader.setScaledSize(size.scaled(kThumbnailSide, kThumbnailSide, Qt::KeepAspectRatioByExpanding));
  const QImage image = reader.read();
  if (image.isNull()) return {};
  QImage square(kThumbnailSide, kThumbnailSide, QImage::Format_ARGB32_Premultiplied);
  square.fill(Qt::transparent);
  QPainter painter(&square);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath clip;
  clip.addRoundedRect(square.rect(), kThumbnailRadius, kThumbnailRadius);
  painter.setClipPath(clip);
  const QImage cover = image.scaled(square.size(), Qt::KeepAspectRatioByExpanding,
                                    Qt::SmoothTransformation);
  // Centres the cover: a width of 21 gives (16 - 21) / 2 = -2, so two columns are cut on the left
  // and three on the right.
  painter.drawImage((square.width() - cover.width()) / 2, (square.height() - cover.height()) / 2,
                    cover);
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  square.save(&buffer, "PNG");
  return png;
}

struct PreviewLine {
  QString text;
  bool fromMe = false;
  std::optional<QString> imagePath;
};

// Parameters by value: the builder's captures may be gone once this suspends.
QCoro::Task<core::RichTextSpan> buildSpan(PreviewLine line, core::ui::ChatsTextStyles styles) {
  const auto tile = styles.dialogTile();
  QString html;
  if (line.fromMe) html += styled(QStringLiteral("You: "), tile.messageAuthor);
  if (line.imagePath) {
    // Decoding a photo takes longer than a frame.
    auto decoding = QtConcurrent::run(&thumbnailPng, *line.imagePath);
    // Empty when the file could not be read; the line then goes on without a picture.
    const QByteArray png = co_await decoding;
    if (!png.isEmpty())
      html += QStringLiteral("<img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%2\"> ")
                  .arg(QString::fromLatin1(png.toBase64()), QString::number(kThumbnailSide));
  }
  html += styled(line.text, tile.message);
  co_return core::RichTextSpan{html};
}

}  // namespace

QString previewTextOf(const MessageModel& message) {
  const auto text = message.universalText().value_or(QString());
  if (!text.isEmpty()) return text;
  const auto* file = firstFile(message);
  if (!file) return {};
  // Counts the whole list, while the kind comes from the first attachment with a file: three
  // attachments led by an image read "3 Photos".
  const auto count = message.attachments->size();
  if (file->isAudio()) return QStringLiteral("Audio Message");
  if (file->isImage())
    return count == 1 ? QStringLiteral("Photo") : QString::number(count) + QStringLiteral(" Photos");
  return count == 1 ? file->transferName : QString::number(count) + QStringLiteral(" Files");
}

std::shared_ptr<core::LastMessagePreview> toLastMessagePreview(const MessageModel& message) {
  auto preview = std::make_shared<core::LastMessagePreview>(
      IMessageObjectId(message.guid),
      message.date.value_or(message.dateDelivered.value_or(QDateTime::currentDateTime())),
      previewTextOf(message));
  const auto* file = firstFile(message);
  PreviewLine line{.text = preview->messageText(),
                   .fromMe = message.isFromMe.value_or(false),
                   .imagePath = file && file->isImage() ? file->absolutePath() : std::nullopt};
  // `line` is copied into each call, not moved out, so the builder can be called again.
  preview->setMessageSpanBuilder([line = std::move(line)](core::ui::ChatsTextStyles styles) {
    return buildSpan(line, std::move(styles));
  });
  return preview;
}

}  // namespace lumra::imessage
