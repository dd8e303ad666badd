/*
 * Routes http and https addresses to the object's `open` slot from construction until destruction,
 * which unsets both schemes again.
 */
#include "desktop_url_handler.h"

#include <QDesktopServices>

namespace lumra::testing {

DesktopUrlHandler::DesktopUrlHandler() {
  for (const auto* scheme : {"http", "https"})
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

DesktopUrlHandler::~DesktopUrlHandler() {
  for (const auto* scheme : {"http", "https"}) QDesktopServices::unsetUrlHandler(scheme);
}

}  // namespace lumra::testing
