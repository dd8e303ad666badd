/*
 * Turns base64 media into a file on disk and returns a model that points to it. When the file
 * exists, decoding and writing are skipped and only the model is built.
 */
#include "whatsapp/client/media_store.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/errors.h"
#include "whatsapp/models/safe_file_name.h"

namespace lumra::whatsapp {

MessageMediaModel storeMedia(const MessageMediaWithDataModel& media, const QString& messageId,
                             const QString& directory) {
  // A folder per message: two messages' files of one name are two files.
  const auto folder = safeFileName(messageId);
  if (!folder)
    throw core::FormatError("No folder can be named after the message " + messageId.toStdString());
  const QString own = QDir(directory).filePath(*folder);
  const QString path = QDir(own).filePath(media.getFormattedFilename(messageId));
  if (!QFile::exists(path)) {
    // Decoding fails on an invalid character instead of skipping it, so damaged data raises an
    // error rather than being stored as altered bytes.
    const auto decoded = QByteArray::fromBase64Encoding(media.data.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) throw core::FormatError("The media's bytes are not base64");
    const QByteArray& bytes = *decoded;
    QDir().mkpath(own);
    QSaveFile file(path);
    // A short write counts as a failure. Unless commit() succeeds, QSaveFile does not put the new
    // content under `path`.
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
