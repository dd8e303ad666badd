#pragma once

#include <QUrl>

namespace lumra::platform {

// Opens an address in the user's browser.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void openUrl(const QUrl& url) = 0;
  // Whether something on this machine handles the address.
  virtual bool canOpen(const QUrl& url) const = 0;
};

}  // namespace lumra::platform
