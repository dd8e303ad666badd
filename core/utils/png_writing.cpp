/*
 * Encodes pictures through libpng's simplified interface, wholly in memory, and saves them by
 * writing the finished bytes to a file.
 */
#include "core/utils/png_writing.h"

#include <png.h>

#include <QSaveFile>

namespace lumra::core {

QByteArray pngBytes(const QImage& image) {
  if (image.isNull()) return {};
  const bool alpha = image.hasAlphaChannel();
  // Gives the pixels the byte order that the PNG_FORMAT values below name, whatever layout the
  // source has.
  const QImage pixels =
      image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(pixels.width());
  png.height = static_cast<png_uint_32>(pixels.height());
  png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // QImage pads rows to 4 bytes: three RGB pixels fill 9 bytes but take 12.
  const auto stride = static_cast<png_int_32>(pixels.bytesPerLine());
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.constBits(), stride, nullptr))
    return {};
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.constBits(), stride, nullptr))
    return {};
  bytes.truncate(static_cast<qsizetype>(size));
  return bytes;
}

bool savePng(const QImage& image, const QString& path) {
  const QByteArray bytes = pngBytes(image);
  QSaveFile file(path);
  // The target keeps its old content until commit(), so a failed encoding or short write leaves it
  // as it was.
  return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
         file.commit();
}

}  // namespace lumra::core
