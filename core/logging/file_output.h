#pragma once

#include <QFile>
#include <QString>

#include "core/logging/log_output.h"

namespace lumra::core {

// Appends entries to one UTF-8 file, each as its lines followed by "\n".
class FileOutput final : public LogOutput {
 public:
  // Creates the file when it is missing; throws when it cannot be opened.
  explicit FileOutput(const QString& path);
  ~FileOutput() override;
  void output(const QStringList& lines) override;

 private:
  QFile _file;
};

}  // namespace lumra::core
