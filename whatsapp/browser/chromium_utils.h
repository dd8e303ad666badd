#pragma once

#include <QByteArray>
#include <QCoroAsyncGenerator>
#include <QString>
#include <QUrl>
#include <optional>

#include "platform/process/process_runner.h"
#include "whatsapp/browser/chrome_download_status.h"

class QNetworkAccessManager;

namespace lumra::whatsapp {

// Where the browser comes from and how it is checked; build settings.
struct ChromiumDownloadSettings {
  QUrl downloadHost;              // the disk images are fetched from here, by name
  QByteArray appleSiliconSha256;  // hex digest of "Chromium.dmg"
  QByteArray intelSha256;         // hex digest of "ChromiumIntel.dmg"
  QString mountPoint;             // "/Volumes/Chromium" on the Mac, a private folder elsewhere

  // The host and digests the app was built with.
  static ChromiumDownloadSettings fromBuild(const QString& mountPoint);
};

// Fetches, checks and installs the Chromium that the WhatsApp module drives, into the app's
// cache folder.
class ChromiumUtils {
 public:
  ChromiumUtils(QString cacheFolder, ChromiumDownloadSettings settings,
                platform::ProcessRunner& processes, QNetworkAccessManager& network);

  // The installed executable when it is there.
  std::optional<QString> getDownloadedChromeAppPath() const;

  // Downloads, verifies, mounts and copies the browser, reporting each step. Starts when first
  // iterated; dropping the generator stops it. Every failure ends it with an Error status.
  QCoro::AsyncGenerator<ChromeDownloadStatus> downloadChromium();

 private:
  // Runs a tool; a tool that cannot start reads as a failed run carrying the reason.
  QCoro::Task<platform::ProcessResult> runTool(QString program, QStringList arguments);
  QString executablePath() const;
  QString appPath() const;

  QString _cacheFolder;
  ChromiumDownloadSettings _settings;
  platform::ProcessRunner& _processes;
  QNetworkAccessManager& _network;
};

}  // namespace lumra::whatsapp
