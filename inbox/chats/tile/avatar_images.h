#pragma once

#include <QCache>
#include <QCoroTask>
#include <QImage>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "core/observable.h"

namespace lumra::inbox {

// Avatar pictures decoded once at the size a row draws them, off the GUI thread, and kept by
// file and size up to a bound of memory, the least recently drawn going first: scrolling a long
// chat list neither decodes full-size photos while painting nor keeps all of them. GUI thread.
class AvatarImages {
 public:
  static constexpr qsizetype kMaxBytes = 24 * 1024 * 1024;

  explicit AvatarImages(qsizetype maxBytes = kMaxBytes);
  ~AvatarImages();
  AvatarImages(const AvatarImages&) = delete;
  AvatarImages& operator=(const AvatarImages&) = delete;

  // The picture of the file `path` covering a square of `pixels` device pixels, cropped to it;
  // a null image when the file cannot be read. None while it is being decoded: the decoding
  // starts then, once per file and size.
  std::optional<QImage> image(const QString& path, int pixels);
  // Told the file of every picture decoded, so that the rows showing it are painted again.
  core::Subscription onDecoded(std::function<void(const QString& path)> listener) {
    return _decoded.listen(std::move(listener));
  }
  // Decodings started so far.
  int decodings() const { return _decodings; }

 private:
  QCoro::Task<> decode(QString path, int pixels, QString key);

  QCache<QString, QImage> _images;
  QSet<QString> _pending;
  core::ListenerList<QString> _decoded;
  int _decodings = 0;
  std::shared_ptr<const bool> _alive = std::make_shared<const bool>(true);
};

}  // namespace lumra::inbox
