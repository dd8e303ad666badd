#include "imessage/utils/message_file.h"

#include <QDir>
#include <QFile>

#include "core/errors.h"

namespace lumra::imessage {

namespace {

[[noreturn]] void fail(const QString& why) {
  throw core::Error("Failed to write the message file: " + why.toStdString());
}

}  // namespace

// QTemporaryDir makes the folder with mkdtemp, readable by the user alone.
MessageFile::MessageFile(const QString& text)
    : _folder(QDir::tempPath() + QStringLiteral("/lumra-message-XXXXXX")) {
  if (!_folder.isValid()) fail(_folder.errorString());
  _path = _folder.filePath(QString::fromLatin1(kFileName));
  QFile file(_path);
  // NewOnly creates the file exclusively, so an existing name or link is refused.
  if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) fail(file.errorString());
  const auto bytes = text.toUtf8();
  if (file.write(bytes) != bytes.size() || !file.flush()) fail(file.errorString());
}

}  // namespace lumra::imessage
