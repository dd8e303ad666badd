#pragma once

#include <QCoroTask>
#include <QImage>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <map>

namespace lumra::core {

// Pictures fetched over HTTP(S) (a profile photo), kept on disk across runs and in memory for
// the run, so each loads once. GUI thread.
class ImageCache {
 public:
  // `folder` holds the disk cache.
  explicit ImageCache(const QString& folder);

  // True for an address this cache fetches (http or https); a file path is not one.
  static bool isRemote(const QString& source);
  // The picture at `url`; a null image when it cannot be fetched or decoded.
  QCoro::Task<QImage> image(QUrl url);

 private:
  QNetworkAccessManager _network;
  std::map<QUrl, QImage> _loaded;
};

}  // namespace lumra::core
