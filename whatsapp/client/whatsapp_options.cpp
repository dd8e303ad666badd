/*
 * Fills the module's option set with fixed browser switches, a fixed client id and user agent, and
 * the two paths given by the caller.
 */
#include "whatsapp/client/whatsapp_options.h"

#include <QDir>

namespace lumra::whatsapp {

WhatsappOptions WhatsappOptions::forModule(const QString& cacheFolder,
                                           const QString& executablePath) {
  // Designated initializers must follow the order in which the members are declared. Members not
  // named here, such as `launchTimeout`, and everything in `web` keep the defaults from the
  // header. `filePath` only joins the names and creates no folder.
  return WhatsappOptions{
      .authStrategyParams = {.clientId = QStringLiteral("whatsapp"),
                             .dataPath =
                                 QDir(cacheFolder).filePath(QStringLiteral("whatsapp-cache"))},
      .userAgent = QStringLiteral(
          "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_14_0) AppleWebKit/537.36 (KHTML, like Gecko) "
          "Chrome/101.0.4951.67 Safari/537.36"),
      .puppeteerOptions = {.executablePath = executablePath,
                           .headless = true,
                           .args = {"--disable-notifications", "--disable-infobars",
                                    "--no-default-browser-check", "--disable-popup-blocking",
                                    "--disable-background-timer-throttling",
                                    "--disable-backgrounding-occluded-windows",
                                    "--disable-renderer-backgrounding"}},
      .web = {},
  };
}

}  // namespace lumra::whatsapp
