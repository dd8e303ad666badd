#include "core/net/image_cache.h"

#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QPointer>

#include "core/net/owned_reply.h"
#include "core/next_emission.h"
#include "core/utils/image_reading.h"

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
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferCache);
  OwnedReply reply(_network.get(request));
  // Not QCoro's wait: a reply deleted with this cache's network manager never finishes, and that
  // wait would stay suspended for good.
  if (!reply->isFinished()) {
    auto finishing = nextEmission(reply.get(), &QNetworkReply::finished);
    co_await std::move(finishing);
  }
  if (!reply.get()) co_return QImage();  // gone with the cache, which must not be touched either
  QImage image;
  if (reply->error() == QNetworkReply::NoError) image = decodeImage(reply->readAll());
  if (!image.isNull()) _loaded[url] = image;
  co_return image;
}

}  // namespace lumra::core
