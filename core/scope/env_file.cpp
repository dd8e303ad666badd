/*
 * Turns KEY=VALUE text into a lookup table: load picks the path and hands the file's text to
 * parse, and require builds on value, turning an absent key into an error.
 */
#include "core/scope/env_file.h"

#include <QCoreApplication>
#include <QFile>

#include "core/errors.h"

namespace lumra::core {

EnvFile EnvFile::parse(const QString& text) {
  EnvFile env;
  for (const auto& raw : text.split('\n')) {
    const auto line = raw.trimmed();
    const auto equals = line.indexOf('=');
    // An index of 0 means an empty key and -1 no equals sign; both lines are dropped without an
    // error.
    if (line.isEmpty() || line.startsWith('#') || equals <= 0) continue;
    auto value = line.mid(equals + 1).trimmed();
    // The size check spares a lone quote, which both starts and ends with itself.
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
      value = value.mid(1, value.size() - 2);
    // insert replaces, so a key given twice keeps its last value.
    env._values.insert(line.left(equals).trimmed(), value);
  }
  return env;
}

EnvFile EnvFile::load() {
  auto path = qEnvironmentVariable(kPathVariable);
  if (path.isEmpty()) path = QCoreApplication::applicationDirPath() + "/" + kFileName;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw NotFoundError("Unable to load asset: " + path.toStdString());
  return parse(QString::fromUtf8(file.readAll()));
}

std::optional<QString> EnvFile::value(const QString& key) const {
  const auto found = _values.constFind(key);
  if (found == _values.cend()) return std::nullopt;
  return *found;
}

QString EnvFile::require(const QString& key) const {
  auto found = value(key);
  if (!found) throw StateError(key.toStdString() + " is not set");
  return *found;
}

}  // namespace lumra::core
