#pragma once

#include <QCoroAsyncGenerator>
#include <QString>
#include <QUrl>

#include "whatsapp/browser/chrome_download_status.h"

class QNetworkAccessManager;

namespace lumra::whatsapp {

// Fetches `url` into the file `path` chunk by chunk. Yields the share received after each chunk
// when the size is announced, then 1.0 once the file is complete; a failure ends it with an Error
// status ("Failed to download Chromium: " and the status code for an answer other than 200).
QCoro::AsyncGenerator<ChromeDownloadStatus> downloadToFile(QNetworkAccessManager& network, QUrl url,
                                                           QString path);

}  // namespace lumra::whatsapp
