#pragma once

#include <QNetworkAccessManager>
#include <memory>

#include "platform/url_opener/url_opener.h"

namespace lumra::platform {

// Linux stand-in for the user's browser, where none can be shown: logs every address it is
// asked to open, and loads one on this machine (the local stand-ins' sign-in pages) following
// its redirects, as a browser would, so that a sign-in started here also finishes here. Every
// other address goes to `elsewhere`. Lives on the GUI thread.
class LocalBrowserUrlOpener final : public UrlOpener {
 public:
  explicit LocalBrowserUrlOpener(std::unique_ptr<UrlOpener> elsewhere);

  void openUrl(const QUrl& url) override;
  bool canOpen(const QUrl& url) const override;

 private:
  std::unique_ptr<UrlOpener> _elsewhere;
  QNetworkAccessManager _network;
};

}  // namespace lumra::platform
