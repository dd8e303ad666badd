#pragma once

#include <QString>
#include <variant>

namespace lumra::whatsapp {

// Share of the disk image received, 0 to 1.
struct ChromeDownloadStatusDownloading {
  double progress = 0;
  bool operator==(const ChromeDownloadStatusDownloading&) const = default;
};

// The download is done; mounting and copying run.
struct ChromeDownloadStatusMounting {
  bool operator==(const ChromeDownloadStatusMounting&) const = default;
};

// The Chromium executable is in place at `path`.
struct ChromeDownloadStatusDone {
  QString path;
  bool operator==(const ChromeDownloadStatusDone&) const = default;
};

// Provisioning failed; nothing follows.
struct ChromeDownloadStatusError {
  QString message;
  bool operator==(const ChromeDownloadStatusError&) const = default;
};

using ChromeDownloadStatus =
    std::variant<ChromeDownloadStatusDownloading, ChromeDownloadStatusMounting,
                 ChromeDownloadStatusDone, ChromeDownloadStatusError>;

}  // namespace lumra::whatsapp
