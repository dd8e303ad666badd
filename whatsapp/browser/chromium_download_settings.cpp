/*
 * Combines the download host and digests compiled in as string literals with a mount point that
 * the caller picks at run time.
 */
#include "whatsapp/browser/chromium_utils.h"

namespace lumra::whatsapp {

ChromiumDownloadSettings ChromiumDownloadSettings::fromBuild(const QString& mountPoint) {
  return ChromiumDownloadSettings{
      .downloadHost = QUrl(QStringLiteral(LUMRA_CHROMIUM_DOWNLOAD_HOST)),
      .appleSiliconSha256 = QByteArrayLiteral(LUMRA_CHROMIUM_SHA256_ARM64),
      .intelSha256 = QByteArrayLiteral(LUMRA_CHROMIUM_SHA256_INTEL),
      .mountPoint = mountPoint};
}

}  // namespace lumra::whatsapp
