#include "core/logging/file_output.h"

#include "core/errors.h"

namespace lumra::core {

FileOutput::FileOutput(const QString& path) : _file(path) {
  if (!_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
    throw StateError("Cannot open log file " + path.toStdString() + ": " +
                     _file.errorString().toStdString());
  }
}

FileOutput::~FileOutput() {
  _file.close();
}

// Flushed per entry: the last entries before a crash are the ones that matter.
void FileOutput::output(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += '\n';
  }
  if (_file.write(bytes) != bytes.size() || !_file.flush()) {
    throw StateError("Cannot write log file: " + _file.errorString().toStdString());
  }
}

}  // namespace lumra::core
