#include "core/logging/limited_console_output.h"

#include <cstdio>

namespace lumra::core {

LimitedConsoleOutput::LimitedConsoleOutput(Print print) : _print(std::move(print)) {}

void LimitedConsoleOutput::output(const QStringList& lines) {
  const qsizetype shown = std::min<qsizetype>(lines.size(), kMaxLines);
  for (qsizetype i = 0; i < shown; ++i) _print(lines[i]);
  if (lines.size() > kMaxLines) {
    _print(QStringLiteral("...and ") + QString::number(lines.size() - kMaxLines) +
           QStringLiteral(" more lines."));
  }
}

// Straight to the stream: Qt's message handler feeds the logger, so it must not be used here.
void LimitedConsoleOutput::printToStandardError(const QString& line) {
  const QByteArray bytes = line.toUtf8();
  std::fprintf(stderr, "%s\n", bytes.constData());
}

}  // namespace lumra::core
