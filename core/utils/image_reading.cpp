/*
 * Recognises common picture formats by their leading bytes and gives the reader that name before
 * it decodes, so the content decides and not the file's suffix.
 */
#include "core/utils/image_reading.h"

#include <QBuffer>
#include <QIODevice>

namespace lumra::core {

namespace {

QByteArray formatOf(const QByteArray& head) {
  if (head.startsWith("\x89PNG\r\n\x1a\n")) return "png";
  if (head.startsWith("\xff\xd8\xff")) return "jpeg";
  if (head.startsWith("GIF87a") || head.startsWith("GIF89a")) return "gif";
  if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP") return "webp";
  if (head.startsWith("BM")) return "bmp";
  return {};
}

}  // namespace

void nameImageFormat(QImageReader& reader) {
  QIODevice* device = reader.device();
  if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly))) return;
  // Peeking leaves the bytes in the device, so the decoder still starts at the first one. Twelve
  // are enough for the longest check, WebP's mark at bytes 8 to 11.
  const QByteArray format = formatOf(device->peek(12));
  if (format.isEmpty()) return;
  reader.setFormat(format);
  reader.setAutoDetectImageFormat(false);
}

QImage readImage(const QString& path) {
  QImageReader reader(path);
  nameImageFormat(reader);
  return reader.read();
}

QImage decodeImage(const QByteArray& data) {
  QBuffer buffer;
  buffer.setData(data);
  QImageReader reader(&buffer);
  nameImageFormat(reader);
  return reader.read();
}

}  // namespace lumra::core
