#pragma once

#include "platform/url_opener/url_opener.h"

namespace lumra::platform {

// The desktop's default browser.
class DesktopUrlOpener : public UrlOpener {
 public:
  void openUrl(const QUrl& url) override;
  // Addresses with a scheme; the desktop picks the handler as it opens one.
  bool canOpen(const QUrl& url) const override;
};

}  // namespace lumra::platform
