/*
 * Fills the loader's settings from macros fixed at build time; only the support folder comes from
 * the caller, and the other fields keep their defaults.
 */
#include "telegram/engine/tdlib/dylib_settings.h"

namespace lumra::telegram {

DylibSettings DylibSettings::fromBuild(const QString& supportFolder) {
  DylibSettings settings;
  settings.downloadHost = QStringLiteral(LUMRA_TDLIB_DOWNLOAD_HOST);
  settings.supportFolder = supportFolder;
  settings.sha256Arm64 = QByteArrayLiteral(LUMRA_TDLIB_SHA256_ARM64);
  settings.sha256Intel = QByteArrayLiteral(LUMRA_TDLIB_SHA256_INTEL);
  return settings;
}

}  // namespace lumra::telegram
