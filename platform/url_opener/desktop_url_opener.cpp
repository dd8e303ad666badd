/*
 * Passes addresses to QDesktopServices; canOpen judges only the form of the address and asks the
 * desktop nothing.
 */
#include "platform/url_opener/desktop_url_opener.h"

#include <QDesktopServices>

namespace lumra::platform {

void DesktopUrlOpener::openUrl(const QUrl& url) {
  QDesktopServices::openUrl(url);
}

bool DesktopUrlOpener::canOpen(const QUrl& url) const {
  return url.isValid() && !url.scheme().isEmpty();
}

}  // namespace lumra::platform
