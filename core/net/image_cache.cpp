#include "core/net/image_cache.h"

#include <QCoroNetworkReply>
#include <QNetworkDiskCache>
#include <QNetworkReply>

#include "core/net/owned_reply.h"

namespace lumra::core {

namespace {
constexpr int kTransferTimeoutMs = 10000;
}

ImageCache::ImageCache(const QString& folder) {
  auto* disk = new QNetworkDiskCache(&_network);
  disk->setCacheDirectory(folder);
  _network.setCache(disk);
  _network.setTransferTimeout(kTransferTimeoutMs);
}

bool ImageCache::isRemote(const QString& source) {
  const QUrl url(source);
  return url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http");
}

QCoro::Task<QImage> ImageCache::image(QUrl url) {
  // A copy: co_return would move the cached picture out.
  if (const auto it = _loaded.find(url); it != _loaded.end()) co_return QImage(it->second);
  QNetworkRequest request(url);
  // A picture stored earlier is shown at once, even offline.
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                       QNetworkRequest::PreferCache);
  OwnedReply reply(_network.get(request));
  co_await qCoro(reply.get()).waitForFinished();
  QImage image;
  if (reply->error() == QNetworkReply::NoError) image.loadFromData(reply->readAll());
  if (!image.isNull()) _loaded[url] = image;
  co_return image;
}

}  // namespace lumra::core
