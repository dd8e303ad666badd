/*
 * Names the file a contact or group photo is kept in and fills it when it is missing: fetchPhoto
 * takes the path from photoFileOf, checks the address, then answers the existing file or awaits
 * core::fetchFile.
 */
#include "whatsapp/module/wa_photos.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include "core/errors.h"
#include "core/net/file_download.h"
#include "whatsapp/models/safe_file_name.h"

namespace lumra::whatsapp {

QString photoFileOf(const QString& folder, const QString& id) {
  const auto name = safeFileName(id + QStringLiteral(".jpg"));
  if (!name) throw core::FormatError("No usable photo name for " + id.toStdString());
  return QDir(folder).filePath(*name);
}

QCoro::Task<QString> fetchPhoto(QNetworkAccessManager& network, QString url, QString folder,
                                QString id) {
  const auto path = photoFileOf(folder, id);
  const QUrl address(url);
  // Checked before the file is looked for, so a refused address fails even when the photo is
  // already kept.
  if (!address.isValid() || (address.scheme() != u"https" && address.scheme() != u"http"))
    throw core::FormatError("Photos are fetched over http(s) only: " + url.toStdString());
  if (QFile::exists(path)) co_return path;
  auto fetched = core::fetchFile(network, address, path, kPhotoMaxBytes, kPhotoStallTimeout);
  co_await std::move(fetched);
  co_return path;
}

}  // namespace lumra::whatsapp
