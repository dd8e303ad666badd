/*
 * Keeps small pieces of the local run's state in plain files, treating a missing or unreadable one
 * as a fresh start rather than an error.
 */
#include "testing/local_run/run_state.h"

#include <QFile>
#include <QSaveFile>

namespace lumra::testing {

QDateTime firstStart(const QString& path) {
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    bool read = false;
    const auto seconds = file.readAll().trimmed().toLongLong(&read);
    // Content that is no number falls through and is replaced by the current time.
    if (read) return QDateTime::fromSecsSinceEpoch(seconds);
  }
  const auto now = QDateTime::currentDateTime();
  QSaveFile save(path);
  if (save.open(QIODevice::WriteOnly)) {
    save.write(QByteArray::number(now.toSecsSinceEpoch()));
    save.commit();
  }
  return now;
}

std::vector<nlohmann::json> keptLines(const QString& path) {
  std::vector<nlohmann::json> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  while (!file.atEnd()) {
    auto line = nlohmann::json::parse(file.readLine().toStdString(), nullptr, false);
    // With exceptions off, a line that fails to parse becomes a discarded value, which is no
    // object.
    if (line.is_object()) lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace lumra::testing
