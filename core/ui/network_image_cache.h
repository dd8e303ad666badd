#pragma once

#include <QNetworkAccessManager>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

#include "core/update_notifier.h"

namespace lumra::core::ui {

// Pictures from the network as local files, for views that draw files: each address is fetched
// once, through a disk cache in `folder`, and its file then serves every view that shows it.
// GUI thread only.
class NetworkImageCache {
 public:
  using Holder = UpdateNotifier<QString, QString>::Holder;

  explicit NetworkImageCache(QString folder);
  NetworkImageCache(const NetworkImageCache&) = delete;
  NetworkImageCache& operator=(const NetworkImageCache&) = delete;

  // The local file of the picture at `url`: none until it has arrived, and for good after a
  // failed fetch.
  Holder& localFile(const QUrl& url);
  int fetchCount() const { return _fetches; }

 private:
  void fetch(const QUrl& url);

  QString _folder;
  QNetworkAccessManager _network;
  UpdateNotifier<QString, QString> _files;
  QSet<QString> _requested;
  int _fetches = 0;
};

}  // namespace lumra::core::ui
