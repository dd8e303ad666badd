#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

namespace lumra::telegram {

// Where TDLib's library comes from and what it must hash to. The values are build settings;
// tests point them at a loopback server.
struct DylibSettings {
  QString downloadHost;   // HTTPS base address; the file is at host/<processor kind>/<name>
  QString supportFolder;  // the application-support folder, where the library is kept
  QString libraryName = QStringLiteral("libtdjson.so");
  QByteArray sha256Arm64;  // lower-case hex
  QByteArray sha256Intel;
  // A transfer that moves no byte for this long is given up.
  std::chrono::milliseconds stallTimeout{10'000};

  static DylibSettings fromBuild(const QString& supportFolder);
};

}  // namespace lumra::telegram
