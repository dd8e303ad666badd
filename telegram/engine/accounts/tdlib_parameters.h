#pragma once

#include <QByteArray>
#include <QString>

#include "platform/device/device_information.h"

namespace lumra::telegram {

// Where an account's parameters come from: the build's settings and what the platform tells.
struct TdlibParametersSource {
  QString supportFolder;  // the application-support folder
  int apiId = 0;          // the Telegram application's API id and hash
  QString apiHash;
  QString keyPrefix;  // three characters that start every database key's text
  QString applicationVersion;
  QString localeName;
  platform::DeviceInfo device;

  // The build settings with the app's version and the system locale.
  static TdlibParametersSource fromBuild(QString supportFolder, platform::DeviceInfo device);
};

// What TDLib is told about one account. The database key is built at run time and never
// written to a log line.
struct TdlibParameters {
  int apiId = 0;
  QString apiHash;  // 32 hexadecimal digits
  QString systemLanguageCode;
  QString databaseDirectory;
  QString filesDirectory;
  QByteArray databaseEncryptionKey;
  QString deviceModel;
  QString systemVersion;
  QString applicationVersion;
  int databaseId = 0;

  // Fills the fields for database `databaseId` and creates its two folders. Throws
  // core::StateError when a folder cannot be created.
  static TdlibParameters init(int databaseId, const TdlibParametersSource& source);
  // The folder that holds every account's "db-N" folder.
  static QString getDatabasesRoot(const QString& supportFolder);
};

}  // namespace lumra::telegram
