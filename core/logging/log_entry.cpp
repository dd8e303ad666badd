/*
 * Builds the box of lines for an entry: error and stack first when there is an error, then the
 * message, then the colour over all of it. An error without a trace gets its stack captured here,
 * deep inside the logging call, which is why frames are filtered by name before they are numbered.
 */
#include "core/logging/log_entry.h"

#include <QRegularExpression>
#include <array>

namespace lumra::core {

namespace {
const QString kLinePrefix = QStringLiteral("│ ");
const QString kTopBorder = QStringLiteral("┌") + QString(9, QChar(0x2500));
const QString kMiddleBorder = QStringLiteral("├") + QString(9, QChar(0x2504));
const QString kBottomBorder = QStringLiteral("└") + QString(9, QChar(0x2500));

// Frames of the logging code itself say nothing about where the entry came from.
constexpr std::array kLoggerFrameMarkers = {
    "lumra::core::AppLogger",   "lumra::core::StackTrace::", "lumra::core::UncaughtErrorHooks",
    "lumra::core::QtLogBridge", "lumra::core::LogPipeline",  "lumra::core::formatLogEntry",
};

bool isLoggerFrame(const QString& frame) {
  // Matched anywhere in the frame, so the AppLogger marker also covers AppLoggerImpl and its
  // nested classes. A frame known only by module and offset carries no such name and stays.
  for (const char* marker : kLoggerFrameMarkers) {
    if (frame.contains(QLatin1String(marker))) return true;
  }
  return false;
}

void appendPrefixed(QStringList& lines, const QString& text, const QString& prefix) {
  // An empty text still splits into one empty string, so it yields a line holding just the prefix.
  for (const QString& line : text.split('\n')) lines.push_back(prefix + line);
}

QString colour(const QString& line, int code) {
  // Reset on every line, so the colour ends even when the console leaves out the rest of the
  // entry.
  return QStringLiteral("\x1b[38;5;%1m").arg(code) + line + QStringLiteral("\x1b[0m");
}
}  // namespace

QStringList formatStackTrace(const StackTrace& trace) {
  static const QRegularExpression ownNumber(QStringLiteral("^#\\d+\\s+"));
  QStringList lines;
  for (const QString& frame : trace.frames) {
    if (frame.trimmed().isEmpty() || isLoggerFrame(frame)) continue;
    QString text = frame;
    text.remove(ownNumber);
    // Numbered by the lines kept so far: with frames 0 to 2 dropped, "#3  run" becomes "#0   run".
    lines.push_back(QStringLiteral("#%1   ").arg(lines.size()) + text);
  }
  return lines;
}

QStringList formatLogEntry(const LogEntry& entry) {
  QStringList lines{kTopBorder};
  if (entry.error) {
    appendPrefixed(lines, *entry.error, kLinePrefix);
    lines.push_back(kMiddleBorder);
    const StackTrace trace = entry.stackTrace ? *entry.stackTrace : StackTrace::current();
    for (const QString& frame : formatStackTrace(trace)) lines.push_back(kLinePrefix + frame);
    lines.push_back(kMiddleBorder);
  }
  appendPrefixed(lines, entry.message, kLinePrefix + logLevelMark(entry.level) + ' ');
  lines.push_back(kBottomBorder);
  if (const auto code = logLevelColourCode(entry.level)) {
    for (QString& line : lines) line = colour(line, *code);
  }
  return lines;
}

}  // namespace lumra::core
