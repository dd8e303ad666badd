#include "inbox/chats/tile/avatar_images.h"

#include <QCoroFuture>
#include <QImageReader>
#include <QtConcurrent>

#include "core/fire_and_forget.h"
#include "core/utils/image_reading.h"

namespace lumra::inbox {

namespace {

// Runs on a pool thread. Formats that cannot decode at a smaller size are scaled after reading.
QImage decodeCovering(const QString& path, int pixels) {
  QImageReader reader(path);
  core::nameImageFormat(reader);
  reader.setAutoTransform(true);
  const QSize square(pixels, pixels);
  if (const QSize full = reader.size(); full.isValid() && !full.isEmpty())
    reader.setScaledSize(full.scaled(square, Qt::KeepAspectRatioByExpanding));
  QImage image = reader.read();
  if (image.isNull()) return image;
  if (image.width() < pixels || image.height() < pixels ||
      (image.width() > pixels && image.height() > pixels))
    image = image.scaled(square, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  return image
      .copy((image.width() - pixels) / 2, (image.height() - pixels) / 2, pixels, pixels)
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString keyOf(const QString& path, int pixels) { return QString::number(pixels) + u'@' + path; }

}  // namespace

AvatarImages::AvatarImages(qsizetype maxBytes) : _images(maxBytes) {}

AvatarImages::~AvatarImages() = default;

std::optional<QImage> AvatarImages::image(const QString& path, int pixels) {
  const QString key = keyOf(path, pixels);
  if (const QImage* image = _images.object(key)) return *image;
  if (!_pending.contains(key)) {
    _pending.insert(key);
    ++_decodings;
    core::fireAndForget(decode(path, pixels, key), "decoding an avatar");
  }
  return std::nullopt;
}

QCoro::Task<> AvatarImages::decode(QString path, int pixels, QString key) {
  const std::weak_ptr<const bool> alive = _alive;
  auto decoding = QtConcurrent::run(&decodeCovering, path, pixels);
  QImage image = co_await decoding;
  if (alive.expired()) co_return;
  _pending.remove(key);
  // A file that cannot be read is remembered too, at the cost of one entry.
  const auto cost = std::max<qsizetype>(image.sizeInBytes(), 1);
  _images.insert(key, new QImage(std::move(image)), cost);
  _decoded.call(path);
}

}  // namespace lumra::inbox
