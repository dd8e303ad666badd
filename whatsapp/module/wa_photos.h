#pragma once

#include <QCoroTask>
#include <QString>
#include <chrono>

class QNetworkAccessManager;

namespace lumra::whatsapp {

// The most a contact or group photo may take.
inline constexpr qint64 kPhotoMaxBytes = 5 * 1024 * 1024;
inline constexpr std::chrono::milliseconds kPhotoStallTimeout = std::chrono::seconds(10);

// Where the photo of the WhatsApp contact or group `id` is kept in `folder`: the id's name with
// ".jpg", reduced to one component inside `folder` (the id comes from the page). FormatError
// when nothing usable is left of it.
QString photoFileOf(const QString& folder, const QString& id);

// The photo of the WhatsApp contact or group `id` at `url`, kept in `folder` as the id's name
// with ".jpg"; a file already there is answered without a download. The id and the address come
// from the page: the name is reduced to one component inside `folder`, only http(s) is fetched,
// and the bytes take the name only once complete. Fails with FormatError for a refused id or
// address, DownloadError for a failed transfer.
QCoro::Task<QString> fetchPhoto(QNetworkAccessManager& network, QString url, QString folder,
                                QString id);

}  // namespace lumra::whatsapp
