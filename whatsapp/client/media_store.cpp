#include "whatsapp/client/media_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/errors.h"

namespace lumra::whatsapp {

MessageMediaModel storeMedia(const MessageMediaWithDataModel& media, const QString& messageId,
                             const QString& directory) {
  const QString path = QDir(directory).filePath(media.getFormattedFilename(messageId));
  if (!QFile::exists(path)) {
    const auto decoded = QByteArray::fromBase64Encoding(media.data.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw core::FormatError("The media's bytes are not base64");
    const QByteArray& bytes = *decoded;
    QDir().mkpath(directory);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
      throw core::Error("Cannot write the media to " + path.toStdString() + ": " +
                        file.errorString().toStdString());
  }
  return MessageMediaModel{.mimeType = media.mimeType,
                           .path = path,
                           .filename = media.filename,
                           .filesize = media.filesize};
}

}  // namespace lumra::whatsapp
