/*
 * The first request for an address starts a download, whose later success writes a file and stores
 * its path under the same key the caller's holder came from.
 */
#include "core/ui/network_image_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkDiskCache>
#include <QNetworkReply>

namespace lumra::core::ui {

NetworkImageCache::NetworkImageCache(QString folder) : _folder(std::move(folder)) {
  QDir().mkpath(_folder);
  auto* cache = new QNetworkDiskCache(&_network);
  cache->setCacheDirectory(QDir(_folder).filePath(QStringLiteral("http")));
  _network.setCache(cache);
  _network.setTransferTimeout(10'000);
}

NetworkImageCache::Holder& NetworkImageCache::localFile(const QUrl& url) {
  const QString key = url.toString(QUrl::FullyEncoded);
  auto& holder = _files[key];
  if (!_requested.contains(key)) {
    // Marked before the outcome is known and never removed, so a failed address is not tried
    // again.
    _requested.insert(key);
    fetch(url);
  }
  return holder;
}

void NetworkImageCache::fetch(const QUrl& url) {
  ++_fetches;
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                       QNetworkRequest::PreferCache);
  auto* reply = _network.get(request);
  QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, url] {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) return;
    const QString key = url.toString(QUrl::FullyEncoded);
    // A SHA-1 in hex gives an address of whatever length a 40-character name without slashes.
    const QString path = QDir(_folder).filePath(QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(reply->readAll()) < 0) return;
    // Closing flushes the file before its path is stored, so a reader finds all the bytes.
    file.close();
    _files.addById(key, path);
  });
}

}  // namespace lumra::core::ui
