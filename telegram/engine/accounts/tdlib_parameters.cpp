/*
 * Builds the parameters of one account's TDLib database in two stages. `fromBuild` gathers what
 * does not depend on the account, the build's constants plus what Qt and the device report, and
 * `init` combines that source with a database number into folders and a key of the account's own.
 * Both folders exist on disk by the time the parameters are returned.
 */
#include "telegram/engine/accounts/tdlib_parameters.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>

#include "core/errors.h"
#include "telegram/engine/l.h"

namespace lumra::telegram {

namespace {
// Creates `path` with its parents; throws core::StateError when it cannot.
void makeFolder(const QString& path) {
  // `mkpath` also succeeds when the folder already exists, so a later start of the same account
  // passes.
  if (!QDir().mkpath(path)) throw core::StateError("Cannot create " + path.toStdString());
}
}  // namespace

TdlibParametersSource TdlibParametersSource::fromBuild(QString supportFolder,
                                                       platform::DeviceInfo device) {
  return {.supportFolder = std::move(supportFolder),
          .apiId = LUMRA_TELEGRAM_API_ID,
          .apiHash = QStringLiteral(LUMRA_TELEGRAM_API_HASH),
          .keyPrefix = QStringLiteral(LUMRA_TDLIB_KEY_PREFIX),
          .applicationVersion = QCoreApplication::applicationVersion(),
          .localeName = QLocale::system().name(),
          .device = std::move(device)};
}

QString TdlibParameters::getDatabasesRoot(const QString& supportFolder) {
  // Only joins the names; nothing is created here.
  return QDir(supportFolder).filePath(QStringLiteral("tdlib"));
}

TdlibParameters TdlibParameters::init(int databaseId, const TdlibParametersSource& source) {
  const QString number = QString::number(databaseId);
  // For database 3 and support folder `/S` the folders are `/S/tdlib/db-3` and
  // `/S/tg-files/client-3`, and the key's text ends in `_3`. A change to the prefix, `systemGuid`
  // or this layout yields another key, which does not open a database encrypted with the earlier
  // one.
  TdlibParameters parameters{
      .apiId = source.apiId,
      .apiHash = source.apiHash,
      .systemLanguageCode = source.localeName,
      .databaseDirectory = QDir(getDatabasesRoot(source.supportFolder)).filePath("db-" + number),
      .filesDirectory = QDir(source.supportFolder).filePath("tg-files/client-" + number),
      .databaseEncryptionKey =
          (source.keyPrefix + source.device.systemGuid + "_" + number).toUtf8(),
      .deviceModel = source.device.modelIdentifier + " ",
      .systemVersion = "MacOS " + source.device.osRelease,
      .applicationVersion = source.applicationVersion,
      .databaseId = databaseId};
  makeFolder(parameters.databaseDirectory);
  makeFolder(parameters.filesDirectory);
  // Neither the key nor the API hash goes into these lines.
  L::d("TdlibParameters App version: " + parameters.applicationVersion);
  L::d("TdlibParameters DB directory: " + parameters.databaseDirectory);
  L::d("TdlibParameters Files directory: " + parameters.filesDirectory);
  L::d("TdlibParameters Device: " + parameters.deviceModel);
  L::d("TdlibParameters OS: " + parameters.systemVersion);
  L::d("TdlibParameters Language: " + source.localeName);
  return parameters;
}

}  // namespace lumra::telegram
