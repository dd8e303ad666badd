/*
 * Copies the clipboard's files and image into members under a mutex, once at construction and
 * again on each change signal. `files` and `image` return copies of those members and do not touch
 * the clipboard.
 */
#include "platform/qt_clipboard_pasteboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QUrl>

namespace lumra::platform {

namespace {

const QString kPngMimeType = QStringLiteral("image/png");

QStringList localFiles(const QMimeData& data) {
  QStringList files;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) files.push_back(url.toLocalFile());
  }
  return files;
}

std::optional<QByteArray> imageBytes(const QMimeData& data) {
  // PNG bytes already on the clipboard are passed on as they are, without decoding and encoding
  // them again.
  if (data.hasFormat(kPngMimeType)) return data.data(kPngMimeType);
  if (!data.hasImage()) return std::nullopt;
  const auto image = qvariant_cast<QImage>(data.imageData());
  if (image.isNull()) return std::nullopt;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

QtClipboardPasteboard::QtClipboardPasteboard(QClipboard& clipboard) : _clipboard(clipboard) {
  takeSnapshot();
  QObject::connect(&_clipboard, &QClipboard::dataChanged, &_context, [this] { takeSnapshot(); });
}

void QtClipboardPasteboard::takeSnapshot() {
  QStringList files;
  std::optional<QByteArray> image;
  // With no clipboard data both locals stay empty, which clears the previous snapshot.
  if (const QMimeData* data = _clipboard.mimeData()) {
    files = localFiles(*data);
    image = imageBytes(*data);
  }
  // Locked after the PNG encoding, so readers wait for the two moves and not for the slow part.
  std::lock_guard lock(_mutex);
  _files = std::move(files);
  _image = std::move(image);
}

QStringList QtClipboardPasteboard::files() const {
  std::lock_guard lock(_mutex);
  return _files;
}

std::optional<QByteArray> QtClipboardPasteboard::image() const {
  std::lock_guard lock(_mutex);
  return _image;
}

}  // namespace lumra::platform
