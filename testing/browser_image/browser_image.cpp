/*
 * Builds a fake browser download: a folder holding either the app with its wrapper script or a
 * lone README is packed with `tar`, then answered as a path or as bytes.
 */
#include "testing/browser_image/browser_image.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace lumra::testing {

void writeChromiumWrapper(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile executable(path);
  executable.open(QIODevice::WriteOnly);
  executable.write(kChromiumWrapper);
  // Adds the owner's run permission to those the file already has, since a newly written file is
  // not executable.
  executable.setPermissions(executable.permissions() | QFileDevice::ExeOwner);
}

QString writeChromiumImage(const QString& scratchFolder, bool withApp) {
  const QDir root(scratchFolder + QStringLiteral("/image"));
  QDir().mkpath(root.filePath(QStringLiteral("Chromium.app/Contents/MacOS")));
  if (withApp) writeChromiumWrapper(root.filePath(QLatin1String(kChromiumExecutable)));
  // Without the app the padding itself is the README, so `tar` still has a file to pack.
  const QString padded =
      withApp ? QStringLiteral("Chromium.app/Contents/Resources.pak") : QStringLiteral("README");
  QFile padding(root.filePath(padded));
  padding.open(QIODevice::WriteOnly);
  padding.write(QByteArray(2 * 1024 * 1024, 'x'));
  // Closing flushes the 2 MiB to disk before `tar`, a separate process, reads them.
  padding.close();
  const QString tarball = scratchFolder + QStringLiteral("/image.tar");
  QProcess::execute(QStringLiteral("tar"),
                    {QStringLiteral("-cf"), tarball, QStringLiteral("-C"), root.path(),
                     withApp ? QStringLiteral("Chromium.app") : QStringLiteral("README")});
  return tarball;
}

QByteArray chromiumImage(const QString& scratchFolder, bool withApp) {
  QFile file(writeChromiumImage(scratchFolder, withApp));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

}  // namespace lumra::testing
