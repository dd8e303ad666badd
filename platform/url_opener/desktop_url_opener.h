#pragma once

#include "platform/url_opener/url_opener.h"

namespace lumra::platform {

// The desktop's default browser.
class DesktopUrlOpener : public UrlOpener {
 public:
  void openUrl(const QUrl& url) override;
};

}  // namespace lumra::platform
