#include "conversation/attachments/downloads_copy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lumra::conversation {

namespace {

// "name (n).ext" for the n-th free name; the extension is what follows the last dot.
QString numbered(const QString& fileName, int n) {
  const int dot = fileName.lastIndexOf('.');
  const QString base = dot > 0 ? fileName.left(dot) : fileName;
  const QString extension = dot > 0 ? fileName.mid(dot) : QString();
  return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
}

}  // namespace

QString copyIntoFolder(const QString& path, const QString& folder) {
  const QFileInfo source(path);
  const QString fileName = source.fileName();
  if (!source.isFile() || fileName.isEmpty() || fileName == "." || fileName == "..") return {};
  QDir target(folder);
  if (!target.mkpath(QStringLiteral("."))) return {};
  QString copy = target.filePath(fileName);
  // QFile::copy never replaces; a name taken meanwhile moves on to the next one.
  for (int n = 1; !QFile::copy(source.filePath(), copy); ++n) {
    if (!QFileInfo::exists(copy)) return {};
    copy = target.filePath(numbered(fileName, n));
  }
  return copy;
}

}  // namespace lumra::conversation
